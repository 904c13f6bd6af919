// core::readFile: whole files, the size cap, and one error per way to fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/ReadFile.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/TempDir.h"

namespace {

class ReadFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = scratch_.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    core::testing::TempDir scratch_;
    const std::string dir_ = scratch_.path();
};

TEST_F(ReadFileTest, ReadsEveryByte) {
    std::string bytes("a\0b\r\n\xff", 6);
    bytes += std::string(200000, 'x');  // more than one read
    const std::optional<std::string> read = core::readFile(write("data", bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);

    const std::optional<std::string> empty = core::readFile(write("empty", ""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(ReadFileTest, CapAllowsItsSizeAndRefusesOneByteMore) {
    const std::string path = write("ten", "0123456789");
    EXPECT_EQ(core::readFile(path, 10).value_or("failed"), "0123456789");

    core::Error error;
    EXPECT_FALSE(core::readFile(path, 9, &error));
    EXPECT_EQ(error.domain, core::kFileErrorDomain);
    EXPECT_EQ(error.code, core::kFileTooLarge);
    EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
}

TEST_F(ReadFileTest, EachFailureHasItsOwnCode) {
    const std::string file = write("file", "x");
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int code;
    };
    const Case cases[] = {
        {dir_ + "/missing", core::kFileNotFound},      {dir_ + "/missing-folder/file", core::kFileNotFound},
        {file + "/below-a-file", core::kFileNotFound}, {dir_, core::kFileNotRegular},
        {"/dev/zero", core::kFileNotRegular},  // endless: must not be read at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        core::Error error;
        EXPECT_FALSE(core::readFile(c.path, core::kDefaultMaxFileBytes, &error));
        EXPECT_EQ(error.domain, core::kFileErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_NE(error.message.find(c.path), std::string::npos) << error.message;
    }
    // A named pipe: opening it for reading waits for a writer, so the test
    // holds one open; the reader must refuse the pipe rather than read it.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    core::Error error;
    EXPECT_FALSE(core::readFile(fifo, core::kDefaultMaxFileBytes, &error));
    EXPECT_EQ(error.code, core::kFileNotRegular);
    ::close(writer);
    // Without a writer, opening it the ordinary way would wait for ever.
    EXPECT_TRUE(core::testing::runsWithinLimits([&] {
        core::Error refused;
        if (core::readFile(fifo, core::kDefaultMaxFileBytes, &refused) ||
            refused.code != core::kFileNotRegular)
            std::_Exit(1);
    }));
}

TEST_F(ReadFileTest, ErrorOutPointerIsOptional) {
    EXPECT_FALSE(core::readFile(dir_ + "/missing"));
    EXPECT_FALSE(core::readFile(dir_, 1));
}

}  // namespace
