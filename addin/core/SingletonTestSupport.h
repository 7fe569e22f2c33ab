// For tests of the add-in's units: every test starts with no singleton and no
// substitution, and with a private registry folder, and leaves none behind.
#pragma once

#include "core/uSingleton.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

class FreshSingletonsTest : public ::testing::Test {
protected:
    void SetUp() override { FinalizeSingletons(); }
    void TearDown() override { FinalizeSingletons(); }

    qgt::test::TempRegistry tempRegistry;
};
