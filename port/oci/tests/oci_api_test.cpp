// The declarations must keep Oracle's documented values and the table must
// hold one pointer per listed function.
#include "port/oci/oci_api.h"

#include <gtest/gtest.h>

#include <cstring>

// OCI reads and writes through pointers to these types, so a wrong width would overrun or misread
// the caller's memory. Checking at compile time stops the build before any test can do that.
static_assert(sizeof(ub1) == 1 && sizeof(ub2) == 2 && sizeof(ub4) == 4);
static_assert(sizeof(sb1) == 1 && sizeof(sb2) == 2 && sizeof(sb4) == 4);
static_assert(sizeof(sword) == sizeof(int));

TEST(oci_api, values_the_writer_depends_on) {
  EXPECT_EQ(OCI_SUCCESS, 0);
  EXPECT_EQ(OCI_SUCCESS_WITH_INFO, 1);
  EXPECT_EQ(OCI_NO_DATA, 100);
  EXPECT_EQ(OCI_ERROR, -1);
  EXPECT_EQ(OCI_INVALID_HANDLE, -2);
  EXPECT_EQ(OCI_NEED_DATA, 99);
  EXPECT_EQ(OCI_CONTINUE, -24200);
  EXPECT_EQ(OCI_UTF16ID, 1000);
  EXPECT_EQ(OCI_COMMIT_ON_SUCCESS, 0x20u);
  EXPECT_EQ(OCI_HTYPE_STMT, 4u);
  EXPECT_EQ(OCI_DTYPE_LOB, 50u);
  EXPECT_EQ(OCI_DTYPE_TIMESTAMP, 68u);
  EXPECT_EQ(SQLT_STR, 5);
  EXPECT_EQ(SQLT_TIMESTAMP, 187);
  EXPECT_EQ(SQLT_CLOB, 112);
  EXPECT_EQ(SQLT_BLOB, 113);
  EXPECT_EQ(OCI_ATTR_PARAM_COUNT, 18u);
}

TEST(oci_api, table_holds_one_pointer_per_function) {
  constexpr size_t count = sizeof(oci_function_names) / sizeof(oci_function_names[0]);
  // A struct of nothing but pointers divides evenly by the size of one, so a table member without
  // a name, or a name without a member, shows as a size difference.
  EXPECT_EQ(sizeof(oci_functions), count * sizeof(void*));
  EXPECT_STREQ(oci_function_names[0], "OCIEnvNlsCreate");
  // Pinning the last name as well as the first catches a list that was extended or cut at either
  // end.
  EXPECT_STREQ(oci_function_names[count - 1], "OCITransCommit");
}
