#include "shell/gfx/RenderList.h"

#include "platform/files.h"
#include "platform/random.h"
#include "shell/core/log.h"
#include "tests/support/tempdir.h"
#include "world/objects/WorldObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Placed : CWorldObject {
    int order = 0;  // insertion order
};

// The lines of the program log, each without its date and time.
std::vector<std::string> LogLines()
{
    std::vector<uint8_t> data;
    std::vector<std::string> lines;
    if (!ReadWholeFile(LOG_FILE_NAME, data)) return lines;
    std::string text(data.begin(), data.end());
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        size_t arrow = line.find(" -> ");
        lines.push_back(arrow == std::string::npos ? line : line.substr(arrow + 4));
        pos = end + 2;
    }
    return lines;
}

class RenderListTest : public testing::Test {
protected:
    void SetUp() override
    {
        FlushPathCache();
        list = std::make_unique<CRenderList>();
    }
    void TearDown() override { FlushPathCache(); }

    CWorldObject* Make(float z, float x)
    {
        auto p = std::make_unique<Placed>();
        p->m_matWorld._43 = z;
        p->m_matWorld._41 = x;
        p->order = int(objects.size());
        objects.push_back(std::move(p));
        return objects.back().get();
    }
    int OrderOf(const CWorldObject* o) const
    {
        return static_cast<const Placed*>(o)->order;
    }
    std::vector<int> Walk() const
    {
        std::vector<int> out;
        list->ForEach([&](CWorldObject* o) { out.push_back(OrderOf(o)); });
        return out;
    }

    CTempDir dir{true};
    std::unique_ptr<CRenderList> list;
    std::vector<std::unique_ptr<Placed>> objects;
};

}  // namespace

TEST_F(RenderListTest, OrderAndTieRules)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> zx;  // inserted in this order
        std::vector<int> expected;                // insertion indices far to near
    };
    const Case cases[] = {
        {"far to near", {{10, 0}, {30, 0}, {20, 0}}, {1, 2, 0}},
        {"equal z: x rising", {{7, 5}, {7, 3}}, {1, 0}},
        {"equal z and x: later first", {{7, 5}, {7, 3}, {7, 3}}, {2, 1, 0}},
        {"new nearest goes last", {{50, 0}, {40, 0}, {-5, 9}}, {0, 1, 2}},
        {"new farthest becomes head", {{10, 0}, {20, 0}, {1e6f, 0}}, {2, 1, 0}},
        {"mixed", {{5, 1}, {5, -1}, {9, 4}, {5, 1}, {-3, 0}, {9, 2}}, {5, 2, 1, 3, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->Reset();
        objects.clear();
        for (auto [z, x] : c.zx) ASSERT_EQ(list->Insert(Make(z, x)), 1);
        EXPECT_EQ(list->GetCount(), int(c.zx.size()));
        EXPECT_EQ(Walk(), c.expected);
    }
}

// Random depths against a reference sort of the same rule.
TEST_F(RenderListTest, MatchesReferenceOrder)
{
    SRand(1234);
    for (int i = 0; i < 600; ++i) Make(float(Rand() % 40), float(Rand() % 5));
    for (auto& p : objects) ASSERT_EQ(list->Insert(p.get()), 1);
    std::vector<const Placed*> ref;
    for (auto& p : objects) ref.push_back(p.get());
    std::sort(ref.begin(), ref.end(), [](const Placed* a, const Placed* b) {
        float az = a->m_matWorld._43, bz = b->m_matWorld._43;
        if (az != bz) return az > bz;
        float ax = a->m_matWorld._41, bx = b->m_matWorld._41;
        if (ax != bx) return ax < bx;
        return a->order > b->order;
    });
    std::vector<int> expected;
    for (const Placed* p : ref) expected.push_back(p->order);
    EXPECT_EQ(Walk(), expected);

    // The next links end after the entry count.
    int node = list->GetHead(), prevNode = -1;
    for (int i = 0; i < list->GetCount(); ++i) {
        ASSERT_GE(node, 0);
        prevNode = node;
        node = list->GetNext(node);
    }
    EXPECT_EQ(node, -1);
    EXPECT_GE(prevNode, 0);
}

TEST_F(RenderListTest, NullAndResetMakesHead)
{
    EXPECT_EQ(list->Insert(nullptr), 0);
    EXPECT_EQ(list->GetCount(), 0);
    list->Insert(Make(100, 0));
    list->Insert(Make(200, 0));
    list->Reset();
    EXPECT_EQ(list->GetCount(), 0);
    CWorldObject* nearOne = Make(-50, 0);
    ASSERT_EQ(list->Insert(nearOne), 1);
    EXPECT_EQ(list->GetObject(list->GetHead()), nearOne);
    EXPECT_EQ(Walk(), std::vector<int>{2});
}

TEST_F(RenderListTest, OverflowDropsAndLogsOncePerFrame)
{
    for (int i = 0; i < CRenderList::MAX_ENTRIES; ++i) Make(float(i % 97), 0);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        list->Reset();
        for (int i = 0; i < CRenderList::MAX_ENTRIES; ++i)
            ASSERT_EQ(list->Insert(objects[i].get()), 1) << "insertion " << i + 1;
        EXPECT_EQ(LogLines().size(), size_t(frame));
        CWorldObject* extra = Make(1e9f, 0);
        EXPECT_EQ(list->Insert(extra), 0);  // the 5000th
        EXPECT_EQ(list->Insert(extra), 0);
        EXPECT_EQ(list->Insert(Make(-1e9f, 0)), 0);
        EXPECT_EQ(list->GetCount(), CRenderList::MAX_ENTRIES);
        // One line per frame, however many objects were dropped.
        std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), size_t(frame + 1));
        EXPECT_EQ(lines[frame], "Sorting Count\xB8\xA6 \xB3\xD1\xBE\xEE\xBC\xB9\xB4\xD9.");
        bool dropped = true;
        list->ForEach([&](CWorldObject* o) { dropped = dropped && o != extra; });
        EXPECT_TRUE(dropped);
        objects.resize(CRenderList::MAX_ENTRIES);
    }
}

// Frames of random depths with many ties, infinities, signed zeros and NaNs, against the walk
// from the head done on a plain vector. Most frames fill the list past its limit.
TEST_F(RenderListTest, MatchesLinearWalkOnRandomFrames)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    enum Extra { PLAIN, SPECIAL, WITH_NAN };  // SPECIAL: infinities and signed zeros too
    auto value = [&](int spread, Extra extra, int nanOneIn) {
        if (extra == WITH_NAN && Rand() % nanOneIn == 0) return nan;
        if (extra != PLAIN) switch (Rand() % 32) {
            case 0: return inf;
            case 1: return -inf;
            case 2: return -0.0f;
            case 3: return 0.0f;
            }
        return float(Rand() % spread) - float(spread / 2);
    };
    struct Frame {
        unsigned seed;
        int inserts;
        int zSpread, xSpread;
        Extra z, x;
        int nanOneIn = 512;
        int moveOneIn = 0;  // 0: nothing moves; else after an insertion one object in this many moves
    };
    std::vector<Frame> frames = {
        {1, 5100, 16, 4, PLAIN, PLAIN},       {2, 5100, 6000, 6000, PLAIN, PLAIN},
        {3, 5100, 3, 2, PLAIN, PLAIN},        {4, 5100, 1, 1, PLAIN, PLAIN},
        {5, 5100, 16, 4, SPECIAL, SPECIAL},   {6, 5100, 8, 8, PLAIN, WITH_NAN},
        {7, 5100, 8, 8, WITH_NAN, PLAIN},     {8, 5100, 4, 4, WITH_NAN, WITH_NAN},
        {9, 300, 2, 2, WITH_NAN, WITH_NAN},   {10, 5100, 2, 16, SPECIAL, WITH_NAN},
    };
    // Short frames where a NaN is often in the middle of the search's span.
    for (unsigned seed = 100; seed < 160; ++seed)
        frames.push_back({seed, 48, 4, 3, seed % 3 != 1 ? WITH_NAN : PLAIN, seed % 3 != 0 ? WITH_NAN : PLAIN, 12});
    // Objects that move after they were inserted, as the world's do: the walk meets the depths of
    // the moment, so the list is not sorted by them.
    frames.push_back({20, 5100, 6000, 6000, PLAIN, PLAIN, 512, 1});
    frames.push_back({21, 5100, 16, 4, PLAIN, PLAIN, 512, 3});
    frames.push_back({22, 5100, 8, 8, SPECIAL, WITH_NAN, 256, 2});
    for (unsigned seed = 200; seed < 260; ++seed)
        frames.push_back({seed, 40, 6, 3, seed % 2 ? WITH_NAN : PLAIN, PLAIN, 16, 1 + int(seed % 3)});
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.seed);
        SRand(f.seed);
        list->Reset();
        objects.clear();
        std::vector<int> reference;  // insertion indices far to near
        for (int i = 0; i < f.inserts; ++i) {
            const float z = value(f.zSpread, f.z, f.nanOneIn);
            const float x = value(f.xSpread, f.x, f.nanOneIn);
            CWorldObject* o = Make(z, x);
            const int inserted = list->Insert(o);
            if (i >= CRenderList::MAX_ENTRIES) {
                ASSERT_EQ(inserted, 0);
                continue;
            }
            ASSERT_EQ(inserted, 1);
            size_t at = 0;
            while (at < reference.size()) {
                const CWorldObject* b = objects[size_t(reference[at])].get();
                const float bz = b->m_matWorld._43, bx = b->m_matWorld._41;
                if (z > bz || (z == bz && x <= bx)) break;
                ++at;
            }
            reference.insert(reference.begin() + std::ptrdiff_t(at), i);
            if (f.moveOneIn) {
                // The new object takes its step; now and then an earlier one jumps anywhere.
                o->m_matWorld._43 += float(Rand() % 5) - 2.0f;
                for (int k = 0; k <= i; ++k)
                    if (Rand() % (f.moveOneIn * 64) == 0) {
                        CWorldObject* m = objects[size_t(k)].get();
                        m->m_matWorld._43 = value(f.zSpread, f.z, f.nanOneIn);
                        m->m_matWorld._41 = value(f.xSpread, f.x, f.nanOneIn);
                    }
            }
        }
        EXPECT_EQ(Walk(), reference);
    }
}

// Objects that move after their insertion: each insertion walks the depths as they are then.
TEST_F(RenderListTest, MovedObjectsMeetTheWalkAtTheirNewDepth)
{
    // A..E at z 10, 5, 4, 2, 8: A E B C D. E moves to 1, so the walk now reads A 10, E 1, ...;
    // F at z 3 stops at E, the first object nearer than itself.
    CWorldObject* pE = nullptr;
    for (float z : {10.0f, 5.0f, 4.0f, 2.0f, 8.0f}) {
        pE = Make(z, 0);
        ASSERT_EQ(list->Insert(pE), 1);
    }
    EXPECT_EQ(Walk(), (std::vector<int>{0, 4, 1, 2, 3}));
    pE->m_matWorld._43 = 1;
    ASSERT_EQ(list->Insert(Make(3, 0)), 1);
    EXPECT_EQ(Walk(), (std::vector<int>{0, 5, 4, 1, 2, 3}));
}

// A NaN in the list makes the walk's stopping rule skip it: later objects land as the walk puts
// them, not where a sort would.
TEST_F(RenderListTest, NanDepthKeepsTheWalksPlaces)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0: z 5; 1: NaN goes last; 2: z 7 stops at 0 and becomes head; 3: z 1 passes the NaN and
    // goes after it; 4: z 5 with NaN x never stops at an equal z and goes before 3.
    for (auto [z, x] : std::initializer_list<std::pair<float, float>>{{5, 0}, {nan, 0}, {7, 0}, {1, 0}, {5, nan}})
        ASSERT_EQ(list->Insert(Make(z, x)), 1);
    EXPECT_EQ(Walk(), (std::vector<int>{2, 0, 1, 4, 3}));
}
