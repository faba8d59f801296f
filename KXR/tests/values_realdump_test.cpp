// Value bytes as Oracle itself wrote them: the SMITH row of the EMP table
// in the real SCOTT dump (realdumps/scott_datapump_12c.dmp, byte 82129 on),
// decoded by the value decoders without any guess of ours.
#include <gtest/gtest.h>

#include <vector>

#include "KXR/values/kexo_datetime.h"
#include "KXR/values/kexo_number.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

kexo_byte_view view(const bytes_t& b) { return kexo_byte_view(b.data(), b.size()); }

}  // namespace

TEST(values_realdump, emp_row_of_smith) {
  EXPECT_EQ(kexo_number_value(view({0xC2, 0x4A, 0x46}), VT_I2, false).get_i2(), 7369);     // EMPNO
  EXPECT_EQ(kexo_number_value(view({0xC2, 0x50, 0x03}), VT_I2, false).get_i2(), 7902);     // MGR
  EXPECT_EQ(kexo_number_value(view({0xC2, 0x09}), VT_DECIMAL, false).to_string(), "800");  // SAL
  EXPECT_EQ(kexo_number_value(view({0xC1, 0x15}), VT_I1, false).get_i1(), 20);             // DEPTNO
  SYSTEMTIME hired = kexo_date_value(view({0x77, 0xB4, 0x0C, 0x11, 0x01, 0x01, 0x01})).get_systemtime();
  EXPECT_EQ(hired.wYear, 1980);
  EXPECT_EQ(hired.wMonth, 12);
  EXPECT_EQ(hired.wDay, 17);
  EXPECT_EQ(hired.wHour, 0);
}

TEST(values_realdump, salgrade_and_dept_numbers) {
  EXPECT_EQ(kexo_number_value(view({0xC2, 0x4B, 0x64}), VT_I2, false).get_i2(), 7499);  // ALLEN
  EXPECT_EQ(kexo_number_value(view({0xC1, 0x1F}), VT_I1, false).get_i1(), 30);          // SALES
  EXPECT_EQ(kexo_number_value(view({0xC1, 0x29}), VT_I1, false).get_i1(), 40);          // OPERATIONS
}
