#pragma once
// A connected ora_engine over the recording OCI fake, for the writer's tests.

#include <gtest/gtest.h>

#include <memory>

#include "ORA/ora_engi.h"
#include "port/oci/fake/oci_fake.h"
#include "port/oci/oci_loader.h"

class ora_fake_test : public ::testing::Test {
 protected:
  void SetUp() override {
    port::fake_oci::install();
    engine = std::make_unique<ora_engine>();
    engine->connect(u"//localhost:1521/XE", u"scott", u"tiger");
    port::fake_oci::clear_calls();
  }
  void TearDown() override {
    engine.reset();
    port::reset_oci();
  }
  std::unique_ptr<ora_engine> engine;
};
