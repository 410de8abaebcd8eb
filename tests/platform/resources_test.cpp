/*
 * Checks that the embedded message table equals its source file byte for byte, and that lookup
 * finds it only under the right type and number.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ResourcesTest, MessageTableIsEmbeddedByteExact)
{
    std::ifstream in(QUELMAR_TEST_SOURCE_DIR "/resources/MessageTable.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());

    ResourceData r = FindResourceData("TEXT", 101);
    ASSERT_NE(r.pData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.pData), r.nSize), file);
    // The terminator sits just past the data and is not counted in nSize.
    EXPECT_EQ(r.pData[r.nSize], 0);  // readable as a C string
}

TEST(ResourcesTest, LookupByTypeAndId)
{
    struct Case {
        const char* type;
        int id;
        bool bFound;
    };
    const Case cases[] = {
        {"TEXT", 101, true}, {"text", 101, true}, {"TEXT", 102, false},
        {"TEXT", 0, false},  {"BITMAP", 101, false}, {"", 101, false}, {nullptr, 101, false},
    };
    // Every hit must return this same pointer, so "text" and "TEXT" reach one block. A miss gives
    // a null pointer and size 0.
    const ResourceData table = FindResourceData("TEXT", 101);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.type ? c.type : "null") << " " << c.id);
        ResourceData r = FindResourceData(c.type, c.id);
        EXPECT_EQ(r.pData != nullptr, c.bFound);
        if (c.bFound) EXPECT_EQ(r.pData, table.pData);
        else EXPECT_EQ(r.nSize, 0u);
    }
}

}  // namespace
