/*
 * Checks when the program warns about AppImage variables in its environment, and that it records
 * its own command line. The warning depends on three things passed in: the environment, the path
 * of the executable and the temporary folder.
 */
#include "app/environment.hpp"

#include <gtest/gtest.h>

namespace morvik::app {
namespace {

TEST(AppImageWarning, OnlyWhenAVariableIsSetOutsideAnAppImageMount) {
    const Environment none{};
    const Environment appimage{{}, "/home/u/Morvik.AppImage", std::nullopt};
    const Environment appdir{{}, std::nullopt, "/tmp/.mount_Morvik/"};
    struct Case {
        const Environment* environment;
        const char* executable;
        bool warns;
    };
    // Either variable alone is enough to warn. What silences it is an executable path that starts
    // with "/tmp/.mount_": the dot is needed, ".mount_" must come right after the temporary
    // folder, and "/var/tmp" does not count.
    const Case cases[] = {
        {&none, "/usr/bin/morvik", false},
        {&appimage, "/usr/bin/morvik", true},
        {&appdir, "/usr/bin/morvik", true},
        {&appimage, "/tmp/.mount_MorvikAbc/usr/bin/morvik", false},
        {&appdir, "/tmp/.mount_X/morvik", false},
        {&appimage, "/tmp/mount_X/morvik", true},
        {&appimage, "/tmp/../etc/.mount_X/morvik", true},
        {&appimage, "/var/tmp/.mount_X/morvik", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        auto warning = appimage_warning(*c.environment, c.executable, "/tmp");
        EXPECT_EQ(warning.has_value(), c.warns);
        if (warning) {
            EXPECT_NE(warning->text.find("this might be a security issue."), std::string::npos);
        }
    }
}

// Relies on the test binary having morvik_unit_tests in the path it is started with.
TEST(Environment, RecordsTheArgumentsOfThisProcess) {
    auto environment = record_environment();
    ASSERT_FALSE(environment.arguments.empty());
    EXPECT_NE(environment.arguments.front().find("morvik_unit_tests"), std::string::npos);
}

}  // namespace
}  // namespace morvik::app
