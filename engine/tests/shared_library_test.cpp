// The shared library exports every OCI function of the writer's table under
// Oracle's name, and answers through it as the static library does.
#include "port/oci/oci_api.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(shared_library, exports_every_function_the_writer_resolves) {
  std::string path = test_env::binary_path("lib/tessaly/libtessaly_engine.so");
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : oci_function_names) EXPECT_NE(dlsym(library, name), nullptr) << name;
  auto create = reinterpret_cast<OCIEnvNlsCreate_fn>(dlsym(library, "OCIEnvNlsCreate"));
  auto release = reinterpret_cast<OCIHandleFree_fn>(dlsym(library, "OCIHandleFree"));
  ASSERT_TRUE(create && release);
  // The writer asks for national literals kept whole; the engine, which
  // reads every literal in UTF-16, takes the mode as it takes the default.
  for (ub4 mode : {OCI_DEFAULT, OCI_NCHAR_LITERAL_REPLACE_ON}) {
    OCIEnv* env = nullptr;
    EXPECT_EQ(create(&env, mode, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_UTF16ID, OCI_UTF16ID), OCI_SUCCESS)
        << mode;
    EXPECT_EQ(release(env, OCI_HTYPE_ENV), OCI_SUCCESS);
  }
  dlclose(library);
}

}  // namespace
