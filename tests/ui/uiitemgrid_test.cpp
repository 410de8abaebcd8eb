/*
 * Checks how an item grid places, finds, picks and removes items of different sizes, and how long
 * numbers are split into groups of three. The grid tests take their item sizes from a small item
 * table that the fixture writes and loads before each test, then set a grid's geometry by hand and
 * call it with cell indexes or screen points. A cell index runs along the columns, then the rows,
 * then the pages, so in a 5 x 6 grid index 11 is column 1 of row 2 and index 30 opens page 1. The
 * number tests need neither table nor grid.
 */
#include "tests/world/items/item_fixture.h"
#include "ui/FormatNumber.h"
#include "ui/UIItemGrid.h"
#include "ui/UIWndMng.h"

#include <gtest/gtest.h>

namespace {

// A database whose category-3 looks are 1 x 1, 2 x 2, 2 x 3 and 0 x 0 (records 0-3 use them).
itemfiles::Database SizedDatabase()
{
    itemfiles::Database db = itemfiles::SampleDatabase(8);
    // Copied by value before the clear below, because all four looks are made from it.
    itemfiles::Itm base = db.graphics[3][0];
    db.graphics[3].clear();
    db.list.graphics[3].clear();
    const int sizes[][2] = {{1, 1}, {2, 2}, {2, 3}, {0, 0}};
    db.raw[3].clear();
    for (int i = 0; i < 4; ++i) {
        itemfiles::Itm look = base;
        look.cellWidth = uint8_t(sizes[i][0]);
        look.cellHeight = uint8_t(sizes[i][1]);
        db.graphics[3].push_back(look);
        db.list.graphics[3].push_back("Look" + std::to_string(i));
        // Record i names look i, so General(2) is the 2 x 3 item and General(3) the 0 x 0 one.
        db.raw[3].push_back(itemfiles::RawRecord(3, {uint16_t(i), "Thing" + std::to_string(i), 10, 0, -1, -1}));
    }
    return db;
}

CItem General(int nIndex)
{
    return CItem(ItemData{MakeItemCode(ITEM_CAT_GENERAL, nIndex), 0, 1, 1, 0, 0, 0});
}

class ItemGridTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        m_Db = SizedDatabase();
        ASSERT_TRUE(WriteAndLoad());
    }
    // A grid of pages x (columns x rows) with 10-pixel cells at (100, 100).
    void Make(CUIItemGrid& grid, int nPages, int nColumns, int nRows, int nCapacity = -1)
    {
        // The geometry is written before Create and OnCreate, so both run with the final numbers.
        grid.m_nCellWidth = grid.m_nCellHeight = 10;
        grid.m_nPages = nPages;
        grid.m_nColumns = nColumns;
        grid.m_nRows = nRows;
        grid.m_nCellsPerPage = nColumns * nRows;
        // A negative capacity stands for every cell: 2 pages of 5 x 6 give 60.
        grid.m_nCapacity = nCapacity < 0 ? nPages * nColumns * nRows : nCapacity;
        const RECT rc{100, 100, 100 + 10 * nColumns, 100 + 10 * nRows};
        grid.Create("", nullptr, UIS_UNLINKED | UIS_VISIBLE, &rc, nullptr);
        grid.OnCreate();
    }
};

}  // namespace

TEST_F(ItemGridTest, FitSearchGoesPageThenRowThenColumn)
{
    CUIItemGrid grid;
    Make(grid, 2, 5, 6);
    ASSERT_TRUE(grid.IsReady());
    // The first column full of 1 x 1 items: a 2 x 2 item goes to column 1, row 0.
    CItem one = General(0);
    // Column 0 is now taken in all six rows, so the row-first search has to step sideways in row
    // 0.
    for (int row = 0; row < 6; ++row) grid.Place(&one, 0, 0, row, 1);
    int page = -1, column = -1, row = -1;
    ASSERT_TRUE(grid.FindPlace(General(1), &page, &column, &row));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    // A full first page sends the item to page 1.
    for (int i = 0; i < 30; ++i) grid.PlaceAt(&one, i, 1);
    int index = -1;
    ASSERT_TRUE(grid.FindFreeCell(&index, General(2)));
    // Page 1 starts after the 30 cells of page 0.
    EXPECT_EQ(index, 30);
}

TEST_F(ItemGridTest, EveryCellOfAnItemReportsItsOrigin)
{
    CUIItemGrid grid;
    Make(grid, 1, 5, 6);
    CItem big = General(2);  // 2 x 3
    // Column 1 of row 2. The item covers columns 1 and 2 of rows 2 to 4, six cells in all.
    grid.PlaceAt(&big, 1 + 2 * 5, 1);
    struct Case {
        int x, y, index;
    } cases[] = {
        {115, 125, 11},  // origin cell (1, 2)
        {125, 145, 11},  // lower-right cell (2, 4)
        {105, 125, -1},  // empty cell beside it
        {149, 159, -1},  // last cell, empty
        {150, 125, -1},  // past the last column (inside a wider hit rectangle it would be the next row)
        {115, 160, -1},  // past the last row
    };
    // With the hit rectangle widened, x = 150 gets past it and only a column check can refuse it.
    // Unchecked, column 5 of row 2 would become index 5 + 2 * 5 = 15, the first cell of row 3.
    grid.m_rcHit.right += 20;
    grid.m_rcHit.bottom += 20;
    for (const Case& c : cases) EXPECT_EQ(grid.CellIndexAt(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(grid.HitTest(40, 40), -1);
    EXPECT_EQ(grid.Pick(125, 145), 11);
    EXPECT_EQ(grid.m_PickedItem.m_ItemData.m_wCode, big.m_ItemData.m_wCode);
    EXPECT_EQ(grid.m_PickedCell.m_nWidth, 2);
    grid.m_nCellWidth = 0;
    EXPECT_EQ(grid.CellIndexAt(115, 125), -1) << "a zero cell size divides nothing";
}

TEST_F(ItemGridTest, RemoveFillAndTheDragFlag)
{
    CUIItemGrid grid;
    Make(grid, 1, 5, 6);
    // -1 and 30 lie just outside the valid indexes 0 to 29.
    EXPECT_EQ(grid.RemoveItem(-1), 0);
    EXPECT_EQ(grid.RemoveItem(30), 0);
    CItem items[3] = {General(1), General(0), General(3)};
    // Fill writes the slot each item got back into the caller's array.
    grid.Fill(3, items);
    EXPECT_EQ(items[0].m_nSlot, 0);
    EXPECT_EQ(items[2].m_nSlot, 2);
    // The 0 x 0 look counts as one cell: it can be hovered.
    int index = -1;
    ASSERT_TRUE(grid.FindFreeCell(&index, General(0)));
    EXPECT_EQ(grid.FindFreeSlot(), 3);
    grid.OnMouseMove(nullptr, 101, 101);
    ASSERT_EQ(grid.m_pHovered, &grid.m_Items[0]);
    // The 2 x 2 item covers pixels 100 to 120 both ways: 110 is its middle and 120 its far edge.
    EXPECT_EQ(grid.m_anAnchor[0], 110);
    EXPECT_EQ(grid.m_anAnchor[3], 120);
    grid.m_nState = 1;
    grid.OnMouseMove(nullptr, 101, 101);
    EXPECT_EQ(grid.m_pHovered, nullptr) << "no tooltip item while dragging";
    grid.m_nState = 0;
    EXPECT_EQ(grid.RemoveItem(0), 1);
    EXPECT_EQ(grid.m_anSlots[0], -1);
    // This point is in cell (1, 1), which the 2 x 2 item covered without starting there; removal
    // has to clear all four cells.
    EXPECT_EQ(grid.CellIndexAt(111, 111), -1);
}

TEST_F(ItemGridTest, GeometriesBeyondTwoHundredCellsAreRefused)
{
    // Exactly 200 cells pass. 201 cells fail, and so does a capacity of 199 for 2 x 10 x 10 = 200
    // cells, or one of 201 for a grid of only 25.
    struct Case {
        int pages, columns, rows, capacity;
        bool ready;
    } cases[] = {
        {1, 10, 20, 200, true}, {1, 201, 1, 201, false}, {2, 10, 10, 199, false}, {1, 5, 5, 201, false},
    };
    for (const Case& c : cases) {
        CUIItemGrid grid;
        Make(grid, c.pages, c.columns, c.rows, c.capacity);
        EXPECT_EQ(grid.IsReady(), c.ready) << c.columns << "x" << c.rows;
        CItem one = General(0);
        EXPECT_EQ(grid.AddItem(one), c.ready ? 1 : 0);
        grid.PlaceAt(&one, 250, 1);  // never written
    }
}

TEST(FormatNumber, GroupsOfThreeByValue)
{
    const std::pair<unsigned, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(FormatNumber(n), text);
    char line[64];
    // Both results are used in one call, so they must not share a buffer; the temporaries live
    // until snprintf returns.
    std::snprintf(line, sizeof line, "%s / %s", FormatNumber(1000).c_str(), FormatNumber(25).c_str());
    EXPECT_STREQ(line, "1,000 / 25");
    const std::string sixty(60, '9');
    const std::string grouped = FormatDigitString(sixty.c_str());
    // Sixty digits make twenty groups, with nineteen commas between them.
    EXPECT_EQ(grouped.size(), 60u + 19u);
    EXPECT_EQ(grouped.substr(0, 4), "999,");
}
