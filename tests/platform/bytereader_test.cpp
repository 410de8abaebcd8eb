/*
 * Checks that CByteReader reads an array only when the bytes left can hold it, and that a refused
 * count leaves the output empty and the reader failed.
 */
#include "platform/bytereader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct ArrayCase {
    const char* name;
    int64_t count;
    bool ok;
};

TEST(ByteReaderTest, ReadArrayTakesOnlyCountsTheRestCanHold)
{
    // Three 16-bit records and one odd byte.
    const uint8_t data[] = {1, 0, 2, 0, 3, 0, 9};
    const ArrayCase cases[] = {
        {"none", 0, true},
        {"all", 3, true},
        {"one too many", 4, false},
        {"negative", -1, false},
        {"bytes overflow size_t", std::numeric_limits<int64_t>::max(), false},
    };
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, since a refusal leaves Ok() false.
        CByteReader r(data, sizeof data);
        std::vector<uint16_t> out;
        EXPECT_EQ(r.ReadArray(c.count, out), c.ok);
        EXPECT_EQ(r.Ok(), c.ok);
        if (c.ok) {
            ASSERT_EQ(out.size(), size_t(c.count));
            // Three records end at position 6 and leave the odd seventh byte unread.
            EXPECT_EQ(r.Pos(), size_t(c.count) * 2);
            for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i + 1);
        } else {
            EXPECT_TRUE(out.empty());  // nothing allocated for a count refused
        }
    }
}

TEST(ByteReaderTest, ReadArrayAfterAFailedReadFailsEvenForNoRecords)
{
    const uint8_t data[] = {5};
    CByteReader r(data, sizeof data);
    // Four bytes are asked of one, so the reader has already failed before ReadArray sees the
    // count.
    uint32_t count = r.U32();  // past the end
    std::vector<uint8_t> out;
    EXPECT_FALSE(r.ReadArray(count, out));
    EXPECT_FALSE(r.Ok());
}

}  // namespace
