// Every test of an executable that links this starts from the model's values
// before the program's start-up, whatever the tests before it changed: the
// order of the tests cannot matter.
#include "model/startup.h"

#include <gtest/gtest.h>

namespace {

class ModelReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override { zelt::ResetModelGlobals(); }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModelReset);
    return true;
}();

} // namespace
