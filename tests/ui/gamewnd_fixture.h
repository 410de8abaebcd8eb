#pragma once
// A game window among its siblings: the sample skins and pictures, the message table, an own
// player "Tester" and a UI root built as the world entry builds it. Base is UIFixture or
// UIDeviceFixture; Prepare runs before the root is built.

#include "platform/files.h"
#include "shell/config/messagetable.h"
#include "tools/writers/book_map_images.h"
#include "tools/writers/skin_writer.h"
#include "ui/UIWndMng.h"
#include "world/objects/MyPlayer.h"

#include <gtest/gtest.h>

template <class Base> class GameWindowFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(skinfile::WriteSampleSkins("."));
        ASSERT_TRUE(WriteBookAndMapImages("."));
        FlushPathCache();
        ASSERT_TRUE(InitMessageTable());
        Prepare();
        g_pMyPlayer = new CMyPlayer(7, 0, 0, 0, "Tester");
        this->m_Root.Init();
    }
    void TearDown() override
    {
        delete g_pMyPlayer;
        g_pMyPlayer = nullptr;
        ReleaseMessageTable();
        Base::TearDown();
    }
    virtual void Prepare() {}
    // Shown and in front of the others.
    void Raise(CUIWnd& wnd)
    {
        wnd.Show(true);
        this->m_Root.BringToFront(&wnd);
    }
};
