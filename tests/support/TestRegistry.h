#pragma once

#include <QObject>
#include <functional>

namespace zz::test {

using TestFactory = std::function<QObject*()>;

void registerTest(const char* className, TestFactory factory);

// Runs every registered test class (or only those named on the command line
// with -only Class[,Class]); returns the number of failed classes.
int runAll(int argc, char** argv);

} // namespace zz::test

#define ZZ_REGISTER_TEST(Class)                                                                              \
    namespace {                                                                                              \
    const bool zzRegistered_##Class = (zz::test::registerTest(#Class, [] { return new Class; }), true);      \
    }
