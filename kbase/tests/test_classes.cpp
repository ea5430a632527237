/*
 * Registers a TestNode factory during static initialization, under the same name array that
 * GetType returns.
 */
#include "helpers.h"

namespace kbase_test {

namespace {

const char kTestNodeName[] = "TestNode";

KcgPersistent* NewTestNode() {
    return new TestNode;
}

const bool registered = KfgRegister(kTestNodeName, NewTestNode);

}  // namespace

const char* TestNode::GetType() {
    return kTestNodeName;
}

}  // namespace kbase_test
