// Runs the build's device-data generator on data files written by the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zept::test {

class DataGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = ::testing::TempDir() + "device_data_gen_" + std::to_string(getpid()) + "_" +
               info->test_suite_name() + "_" + info->name() + "/";
        std::filesystem::create_directories(dir_);
    }

    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes a data file into the test's folder; returns its path.
    std::string write(const std::string& file, const std::string& text) {
        std::string path = dir_ + file;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs `zept_device_data_gen MODE OUTPUT ARGS...`; returns its exit status (-1 when it did not
    // exit). Its standard error is kept for errors().
    int run(const std::string& mode, const std::vector<std::string>& args) {
        std::string cmd = "'" + generator() + "' " + mode + " '" + output() + "'";
        for (const std::string& arg : args) cmd += " '" + arg + "'";
        cmd += " 2>'" + dir_ + "stderr.txt'";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output() const { return dir_ + "out.cpp"; }
    std::string generated() const { return read(output()); }
    std::string errors() const { return read(dir_ + "stderr.txt"); }
    const std::string& dir() const { return dir_; }

private:
    static std::string generator() {
        return std::string(ZEPT_BINARY_DIR) + "/config_model/zept_device_data_gen";
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_;
};

// Success when every text of `texts` occurs in `out`, each at or after where the one before it
// was found; otherwise a failure that names the first text not found and shows `out`.
template <size_t N>
::testing::AssertionResult in_order(const std::string& out, const char* const (&texts)[N]) {
    size_t at = 0;
    for (const char* text : texts) {
        const size_t found = out.find(text, at);
        if (found == std::string::npos) return ::testing::AssertionFailure() << text << "\n" << out;
        at = found;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zept::test
