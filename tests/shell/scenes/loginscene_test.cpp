// The log-in scene's logic on the real start-up: the sample data with a server table of its own,
// the real controls and message box, the test clock, and a loopback peer in the log-in server's
// place that receives what the scene sends.

#include "net/msgcatalogue.h"
#include "platform/files.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/core/frameglobals.h"
#include "platform/sound.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/accountinfo.h"
#include "shell/config/config.h"
#include "shell/config/messagetable.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "shell/hud/ControlManager.h"
#include "shell/hud/ImageButton.h"
#include "shell/hud/MessageBox.h"
#include "shell/scenes/LoginScene.h"
#include "tests/net/loopback.h"
#include "tests/shell/app/app_fixture.h"
#include "tests/support/surfacepixels.h"
#include "tests/support/tempdir.h"
#include "tools/writers/config_sample.h"
#include "tools/writers/dat_writer.h"
#include "tools/writers/item_writers.h"
#include "tools/writers/login_pictures.h"
#include "tools/writers/sound_tbl.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The message box's picture table holds paths with backslashes. They are turned into slashes so
// that joining one to the temporary directory names a file in its subdirectories.
std::string BackslashToSlash(std::string s)
{
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Tests write times as T0 + n, where n is the number of milliseconds since SetUp started the
// scene. A limit of 20000 ms thus shows as T0 + 20000 (not yet) and T0 + 20001 (passed).
constexpr DWORD T0 = 100000;
constexpr int SERVER_COUNT = 14;  // groups 0 and 1 full, group 2 with one shown entry (13)

// Starts the application on generated data and puts a loopback peer where the log-in server would
// be. Tests set the time with At, drive the scene's handlers with Type, Key and Click, and read
// back what reached the peer with Sent. The peer answers nothing, so a test plays the server's
// part by writing to g_pAccountInfo and g_pConfig itself.
class LoginSceneTest : public AppTest {
protected:
    // The order matters: data files first, then the path cache flush and the fixed clock, then
    // InitApplication, which reads the files and connects. The scene is created last, once the
    // peer has accepted the connection.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(InitMessageTable());
        ASSERT_TRUE(WriteConfigSample(m_dir.Path()));
        ASSERT_TRUE(itemfiles::WriteSampleItemData(m_dir.Path()));
        ASSERT_TRUE(WriteLoginScreenSample(m_dir.Path()));
        ASSERT_TRUE(WriteSampleSounds(m_dir.Path()));
        // The message box's buttons need pictures to have a size that can be clicked.
        for (int i = 0; i < MSGBOX_IMAGE_COUNT; ++i) {
            const bool bFrame = i == MSGBOXIMAGE_FRAME;
            const DatPicture pic = MakeTestCard(bFrame ? 300 : 60, bFrame ? 120 : 24, 0);
            ASSERT_TRUE(WriteDatImage(m_dir / BackslashToSlash(g_apszMessageBoxImages[i]), pic));
        }
        GeneralCfgData cfg = SampleGeneralCfg();
        cfg.servers.clear();
        for (int i = 0; i < SERVER_COUNT; ++i) cfg.servers.push_back({"S" + std::to_string(i), "127.0.0.1"});
        // The peer's port is known only at run time, so it is written into the configuration
        // before the application reads it and connects.
        cfg.loginPort = m_peer.Port();
        ASSERT_TRUE(WriteGeneralCfg(m_dir / "General.cfg", cfg));
        FlushPathCache();
        SetTestClock(T0);
        ASSERT_EQ(InitApplication(m_hWnd, "_QUELMAR_WINDOWS", SW_SHOW), 1);
        Drain();  // the connect notice
        ASSERT_TRUE(m_peer.Accept());
        // Set before the scene is created, so that its waiting times count from T0. The
        // missing-hello test depends on this: its box is due at T0 + 20001.
        g_dwFrameTime = T0;
        ChangeScene(SCENE_LOGIN);
        ASSERT_NE(g_pLoginScene, nullptr);
        m_pScene = g_pLoginScene;
        // These three values stand for the greeting the peer does not send. Without an accepted
        // version no log-in goes out, and without the hello the scene brings up its own box after
        // 20000 ms. The log-in id returns in the header of the request.
        g_pConfig->m_bVersionAccepted = 1;
        g_pAccountInfo->m_bHelloSeen = 1;
        g_pAccountInfo->m_dwLoginId = 0x1D000001;
    }
    // The reverse of SetUp: the application ends while its window and the message lines still
    // exist, and the base fixture goes last.
    void TearDown() override
    {
        ShutdownApplication(m_hWnd);
        ReleaseMessageTable();
        AppTest::TearDown();
    }

    // Runs one frame at the given time, with the frame time and the clock in step. It expects the
    // scene to stay the log-in scene, so the frame that hands over to character select has to call
    // Update directly.
    void At(DWORD dwTime)
    {
        g_dwFrameTime = dwTime;
        SetTestClock(dwTime);
        EXPECT_EQ(m_pScene->Update(), SCENE_LOGIN);
    }
    // Replaces the whole text at once. SetWindowText is not held back by an edit control's typing
    // limit, so a test of that limit must send WM_CHAR instead. The assertion leaves just this
    // helper, not the calling test.
    void Type(int nEdit, const char* pszText)
    {
        CEditBox* pBox = g_pControlManager->FindEdit(nEdit);
        ASSERT_NE(pBox, nullptr);
        SetWindowText(pBox->m_hEdit, pszText);
    }
    // Calls the scene's handler directly, past the window's message queue. An open message box is
    // answered this way too: Return closes it with its result.
    void Key(int vk) { m_pScene->OnKeyDown(m_hWnd, WPARAM(vk), 1, 1, 0); }
    // A click on a button: pressed and hovered (as the button's draw finds it under the mouse),
    // then released over it.
    void Click(int nButton)
    {
        CImageButton* pButton = g_pControlManager->FindButton(nButton);
        ASSERT_NE(pButton, nullptr);
        // The click flag is left as the scene leaves it, while the hover flag is taken back. A
        // scene that ignores the release must therefore drop the press itself, which
        // AnIgnoredPressDoesNotActForALaterClick checks.
        pButton->m_bClicked = 1;
        pButton->m_bHover = 1;
        m_pScene->OnLButtonUp(m_hWnd, 0, 0, 0);
        pButton->m_bHover = 0;
    }
    // The payloads the scene sent since the last call.
    std::vector<Bytes> Sent()
    {
        // Data the client still holds is pushed out before the peer reads. Each call consumes what
        // has arrived, so tests also call it to discard earlier requests.
        g_pNetClient->FlushSend();
        Bytes raw = m_peer.ReadAvailable(150);
        std::vector<Bytes> out;
        for (size_t at = 0; at + 5 <= raw.size();) {
            // A packet is '#', a four-byte length with the low byte first, then the payload. The
            // length includes those 5 bytes: a 48-byte log-in request arrives with length 53, and
            // its payload runs from byte 5 to byte 52.
            const uint32_t n = raw[at + 1] | raw[at + 2] << 8 | raw[at + 3] << 16 | uint32_t(raw[at + 4]) << 24;
            // A length below 5 would give a negative payload range, and 0 would never move on. A
            // packet that is cut short ends the parsing as well, so such data shows up as a
            // missing payload.
            if (raw[at] != '#' || n < 5 || at + n > raw.size()) break;
            out.emplace_back(raw.begin() + long(at + 5), raw.begin() + long(at + n));
            at += n;
        }
        return out;
    }
    // The code is the signed 16-bit value in bytes 2 and 3, low byte first: 4C 04 gives 0x4C +
    // 0x04 * 256 = 1100. A payload too short to hold it gives -1.
    static int Code(const Bytes& p) { return p.size() >= 4 ? int16_t(p[2] | p[3] << 8) : -1; }
    std::vector<int> SentCodes()
    {
        std::vector<int> codes;
        for (const Bytes& p : Sent()) codes.push_back(Code(p));
        return codes;
    }
    void ExpectBox(int nTitleLine, int nTextLine, int nResult)
    {
        ASSERT_TRUE(g_pMessageBox->m_bVisible);
        // Guards the comparisons below: if the message table had no such line, an empty title
        // would match an empty expectation.
        ASSERT_NE(MessageLine(nTitleLine)[0], 0);
        EXPECT_STREQ(g_pMessageBox->m_szTitle, MessageLine(nTitleLine));
        EXPECT_STREQ(g_pMessageBox->m_szText, MessageLine(nTextLine));
        EXPECT_EQ(g_pMessageBox->m_nButtonCount, 1);
        EXPECT_EQ(g_pMessageBox->m_aButtons[0].byResultId, nResult);
    }
    bool DestroyPosted()
    {
        MSG msg;
        // The message is removed without being dispatched, so the window survives and the test can
        // go on. One call takes one message, which lets loops check each round separately.
        return PeekMessage(&msg, m_hWnd, WM_DESTROY, WM_DESTROY, PM_REMOVE) != 0;
    }
    void LogInWithEnter()
    {
        Type(LOGIN_EDIT_ACCOUNT, "demo");
        Type(LOGIN_EDIT_PASSWORD, "pw1");
        Key(VK_RETURN);
    }
    // The server list as the log-in answer leaves it: states and loads of every server.
    void OpenServerList(int nServerIndex, int nStates = SERVER_COUNT)
    {
        // State 1 means open. Fewer than SERVER_COUNT bytes leave the later entries without a
        // state, and such entries must count as not open.
        std::vector<BYTE> states(size_t(nStates), 1);
        g_pAccountInfo->SetServerGroupStates(states.data(), states.size());
        g_pAccountInfo->m_nServerIndex = nServerIndex;
        // The index is set before this call because the list derives the selected group and server
        // from it. The user counts then follow as 10 of 100, so no server is full unless a test
        // makes it so.
        m_pScene->ShowServerList(0);
        g_pConfig->m_nUserLimit = 100;
        for (ServerEntry& s : g_pConfig->m_servers) s.nUserCount = 10;
    }

    CLoopbackPeer m_peer;
    CTempDir m_dir{true};
    // Borrowed from g_pLoginScene and not deleted here. After the hand-over to character select
    // that global is null and this pointer must not be used.
    CLoginScene* m_pScene = nullptr;
};

TEST_F(LoginSceneTest, LogInSendsOnceAndTimesOutAfterMoreThan20000ms)
{
    At(T0);
    LogInWithEnter();
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes expected = Payload(TSMSG_LOGIN, 0x1D000001);
    // The request is 48 bytes: an 8-byte header, the account in 20 bytes from offset 8 and the
    // password in 20 bytes from offset 28. Growing the vector fills it with zeros, so the
    // comparison also demands that the unused ends of both fields are zero.
    expected.resize(48);
    expected[0] = 48;
    std::memcpy(&expected[8], "demo", 4);
    std::memcpy(&expected[28], "pw1", 3);
    EXPECT_EQ(sent[0], expected);
    EXPECT_STREQ(g_pConfig->m_szNotice, MessageLine(20));
    EXPECT_EQ(m_pScene->m_bWaiting, 1);

    // Without the forced log-in nothing is sent again while waiting.
    At(T0 + 5001);
    // Exactly 20000 ms is still waiting; one more millisecond brings the box, removes the notice
    // and ends the wait.
    At(T0 + 20000);
    EXPECT_FALSE(g_pMessageBox->m_bVisible);
    EXPECT_TRUE(Sent().empty());
    At(T0 + 20001);
    ExpectBox(1, 2, 0);
    EXPECT_FALSE(g_pConfig->HasNotice());
    EXPECT_EQ(m_pScene->m_bWaiting, 0);
    // The request is over: the password is gone from the account state; the name stays.
    EXPECT_EQ(g_pAccountInfo->m_szPassword[0], 0);
    EXPECT_STREQ(g_pAccountInfo->m_szAccount, "demo");
}

TEST_F(LoginSceneTest, ForcedLogInResendsEvery5000msButOnlyAfterResultNine)
{
    struct CASE {
        bool bEnter;
        int nNoticeLine;
    };
    for (const CASE c : {CASE{true, 15}, CASE{false, 7}}) {
        SCOPED_TRACE(c.bEnter ? "Enter" : "click");
        // Both rounds use the same scene, and At sets the clock back to T0, so the permission to
        // resend left by the first round has to be withdrawn.
        m_pScene->m_bResendAllowed = 0;
        At(T0);
        LogInWithEnter();
        EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_LOGIN});
        // The log-in answer: the account is in use.
        g_pMessageBox->Show(2, MessageLine(323), MessageLine(324), 9, 10);
        // This frame finds the box open and ends the wait. It also sets the time from which the
        // resend counts: the answer is given at T0 + 100, so the first resend is due after more
        // than 5000 ms, at T0 + 5101, and the next at T0 + 10102.
        At(T0 + 100);
        EXPECT_EQ(m_pScene->m_bWaiting, 0);
        if (c.bEnter) {
            Key(VK_RETURN);
        } else {
            // Uses the real position of the box's first button, so this path goes through the hit
            // test instead of the flags that Click sets.
            const RECT& rc = g_pMessageBox->m_aButtons[0].rc;
            m_pScene->OnLButtonUp(m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, 0);
        }
        EXPECT_FALSE(g_pMessageBox->m_bVisible);
        EXPECT_EQ(m_pScene->m_byMessageBoxResult, 9);
        EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_FORCE_LOGIN});
        EXPECT_STREQ(g_pConfig->m_szNotice, MessageLine(c.nNoticeLine));
        At(T0 + 5100);
        EXPECT_TRUE(Sent().empty());
        At(T0 + 5101);
        const std::vector<Bytes> resent = Sent();
        ASSERT_EQ(resent.size(), 1u);
        // The forced request goes out once; the repeats are ordinary log-in requests. They need
        // the password, so it must stay in the account state until the wait is over.
        EXPECT_EQ(Code(resent[0]), TSMSG_LOGIN);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&resent[0][28])), "pw1");
        At(T0 + 10102);
        EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_LOGIN});
        // Another box ends the wait.
        g_pMessageBox->Show(1, "t", "x", 0, 0);
        // The open box ends the wait in this frame. Return then closes it, and the result is
        // cleared so that it cannot influence the next round.
        At(T0 + 10103);
        Key(VK_RETURN);
        m_pScene->m_byMessageBoxResult = 0;
    }
}

TEST_F(LoginSceneTest, RefusalShowsItsBoxOnceAndLeavesTheFormUsable)
{
    At(T0);
    LogInWithEnter();
    // Discards the first request, so the check at the end sees just the second one.
    Sent();
    g_pAccountInfo->m_byLoginResult = 0;  // the refusal
    At(T0 + 10);
    ExpectBox(3, 4, 0);
    // The result is consumed when the box is shown. If it stayed at 0, the frame at T0 + 20 would
    // bring the same box up again.
    EXPECT_EQ(g_pAccountInfo->m_byLoginResult, LOGIN_RESULT_NONE);
    EXPECT_EQ(g_pAccountInfo->m_szPassword[0], 0);
    Key(VK_RETURN);
    EXPECT_FALSE(g_pMessageBox->m_bVisible);
    At(T0 + 20);
    EXPECT_FALSE(g_pMessageBox->m_bVisible);
    // Typed again, the log-in goes out again.
    Key(VK_RETURN);
    // The password was wiped from the account state but not from the edit box, so Return alone is
    // enough to send the request again.
    EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_LOGIN});
}

TEST_F(LoginSceneTest, EmptyFieldsShowTheirBoxAndSendNothing)
{
    struct CASE {
        const char* pszAccount;
        const char* pszPassword;
        bool bEnter;
        int nTitle, nText;
    };
    // The button and the Return key report the same empty field with different message lines, so
    // both paths are listed for both fields.
    const CASE cases[] = {
        {"", "pw", false, 8, 9}, {"", "pw", true, 16, 17}, {"demo", "", false, 10, 11}, {"demo", "", true, 18, 19},
    };
    At(T0);
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.pszAccount) + "/" + c.pszPassword + (c.bEnter ? " Enter" : " click"));
        Type(LOGIN_EDIT_ACCOUNT, c.pszAccount);
        Type(LOGIN_EDIT_PASSWORD, c.pszPassword);
        if (c.bEnter)
            Key(VK_RETURN);
        else
            Click(LOGIN_BUTTON_LOGIN);
        ExpectBox(c.nTitle, c.nText, 0);
        EXPECT_EQ(m_pScene->m_bWaiting, 0);
        // The box has to go before the next row, or that row's input would answer the box instead
        // of reaching the form.
        Key(VK_RETURN);  // closes the box
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LoginSceneTest, LogInNeedsTheVersionNoRequestUnderWayAndNoEndingBox)
{
    At(T0);
    Type(LOGIN_EDIT_ACCOUNT, "demo");
    Type(LOGIN_EDIT_PASSWORD, "pw1");
    g_pConfig->m_bVersionAccepted = 0;
    Key(VK_RETURN);
    Click(LOGIN_BUTTON_LOGIN);
    g_pConfig->m_bVersionAccepted = 1;
    // A notice means a request is under way: clicks and Enter do nothing.
    g_pConfig->SetNotice("busy");
    Key(VK_RETURN);
    Click(LOGIN_BUTTON_LOGIN);
    g_pConfig->ClearNotice();
    // After a box whose result ends the program, neither path logs in (Enter only knows 2 and 3).
    m_pScene->m_byMessageBoxResult = 3;
    Key(VK_RETURN);
    Click(LOGIN_BUTTON_LOGIN);
    m_pScene->m_byMessageBoxResult = 4;
    Click(LOGIN_BUTTON_LOGIN);
    EXPECT_TRUE(Sent().empty());
    // The result is still 4, which stopped the button but does not stop Return. The request that
    // goes out now also shows that the fields were valid throughout, so the silence before came
    // from the conditions and not from the form.
    Key(VK_RETURN);
    EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_LOGIN});
}

// A button pressed while a request is under way or a box is open is ignored, and stays so: a
// later click on Exit ends the program instead of logging in.
TEST_F(LoginSceneTest, AnIgnoredPressDoesNotActForALaterClick)
{
    At(T0);
    Type(LOGIN_EDIT_ACCOUNT, "demo");
    Type(LOGIN_EDIT_PASSWORD, "pw1");
    // Without the hello, Exit ends the program at once instead of sending a request first.
    // Anything in Sent after that click would therefore be a log-in caused by the earlier press.
    g_pAccountInfo->m_bHelloSeen = 0;
    for (int bBox : {0, 1}) {
        SCOPED_TRACE(bBox ? "box" : "notice");
        if (bBox)
            g_pMessageBox->Show(MSGBOX_OK, "t", "x", 0, 0);
        else
            g_pConfig->SetNotice("busy");
        Click(LOGIN_BUTTON_LOGIN);
        // Notice, box and result are all reset whichever round this is, so nothing but a press
        // left over from the ignored click could disturb the Exit click.
        g_pConfig->ClearNotice();
        g_pMessageBox->Close();
        m_pScene->m_byMessageBoxResult = 0;
        Click(LOGIN_BUTTON_EXIT);
        EXPECT_TRUE(DestroyPosted());
        EXPECT_TRUE(Sent().empty());
    }
}

// The spots reach as far as a light can; the torch's point light flickers in steps of more than
// 50 ms between 0.6 and 0.9, always yellow.
TEST_F(LoginSceneTest, SpotsReachTheMaximumAndTheTorchFlickersWithinItsBounds)
{
    IDirect3DDevice7* pDevice = g_pGraphics->GetDevice();
    ASSERT_NE(pDevice, nullptr);
    // Lights 0 to 2 are the spots and light 3 is the torch. The values are read back from the
    // device, so they are what the device really holds.
    for (DWORD i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        D3DLIGHT7 light{};
        BOOL bOn = 0;
        ASSERT_EQ(pDevice->GetLight(i, &light), D3D_OK);
        ASSERT_EQ(pDevice->GetLightEnable(i, &bOn), D3D_OK);
        EXPECT_TRUE(bOn);
        EXPECT_EQ(light.dltType, i < 3 ? D3DLIGHT_SPOT : D3DLIGHT_POINT);
        EXPECT_EQ(light.dvRange, i < 3 ? D3DLIGHT_RANGE_MAX : 985.0f);
    }
    auto torch = [&] {
        D3DLIGHT7 light{};
        EXPECT_EQ(pDevice->GetLight(3, &light), D3D_OK);
        return light.dcvDiffuse;
    };
    std::set<float> values;
    // Each round passes 51 ms, just over the 50 ms step. Red and green are equal and blue is 0.7
    // of them, so red 0.6 goes with blue 0.42. The set of values shows that the light really
    // changes.
    for (int k = 0; k < 200; ++k) {
        g_dwFrameTime += 51;
        m_pScene->FlickerLight();
        const D3DCOLORVALUE c = torch();
        ASSERT_GE(c.r, 0.6f);
        ASSERT_LE(c.r, 0.9f);
        EXPECT_EQ(c.g, c.r);
        EXPECT_FLOAT_EQ(c.b, 0.7f * c.r);
        values.insert(c.r);
    }
    EXPECT_GT(values.size(), 5u);
    const float fBefore = torch().r;
    // Exactly 50 ms is not yet a step, so the colour must be the same to the bit.
    g_dwFrameTime += 50;
    m_pScene->FlickerLight();
    EXPECT_EQ(torch().r, fBefore);
}

TEST_F(LoginSceneTest, MissingHelloBoxRepeatsEvery20000msAndEndsTheProgram)
{
    g_pAccountInfo->m_bHelloSeen = 0;
    // The first wait counts from T0, the second from the box shown at T0 + 20001. T0 + 40001 is
    // exactly 20000 ms after that box and still too early.
    At(T0 + 20000);
    EXPECT_FALSE(g_pMessageBox->m_bVisible);
    At(T0 + 20001);
    ExpectBox(5, 6, 3);
    // Close takes the box away without giving its result, so the program goes on. Only the Return
    // key on the second box delivers result 3 and with it the end.
    g_pMessageBox->Close();
    At(T0 + 40001);
    EXPECT_FALSE(g_pMessageBox->m_bVisible);
    At(T0 + 40002);
    ExpectBox(5, 6, 3);
    EXPECT_FALSE(DestroyPosted());
    Key(VK_RETURN);
    EXPECT_TRUE(DestroyPosted());
    // Once the hello came, no more boxes.
    g_pAccountInfo->m_bHelloSeen = 1;
    At(T0 + 90000);
    EXPECT_FALSE(g_pMessageBox->m_bVisible);
}

TEST_F(LoginSceneTest, BoxResultsThatEndTheProgram)
{
    // The four results that end the program come first, followed by some that must not. Since
    // DestroyPosted takes the message out, no round sees the one before.
    for (BYTE byResult : {2, 3, 5, 10, 0, 1, 4, 8, 11}) {
        SCOPED_TRACE(int(byResult));
        g_pMessageBox->Show(1, "t", "x", byResult, 0);
        Key(VK_RETURN);
        EXPECT_EQ(DestroyPosted(), byResult == 2 || byResult == 3 || byResult == 5 || byResult == 10);
    }
}

TEST_F(LoginSceneTest, ServerListShowsTheGroupsRowsWithTheirColours)
{
    // An entry's index is 6 * group + server, with servers counted from 1: 7 is 6 * 1 + 1.
    OpenServerList(7);  // group 1, server 1
    EXPECT_EQ(m_pScene->m_byServerListMode, 1);
    EXPECT_EQ(g_pConfig->m_bySelectedGroup, 1);
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 1);
    EXPECT_EQ(g_pAccountInfo->m_szPassword[0], 0);
    // The log-in fields are gone while the list shows, so no pointer to them may be kept across
    // the switch.
    EXPECT_EQ(g_pControlManager->FindEdit(LOGIN_EDIT_ACCOUNT), nullptr);
    EXPECT_EQ(g_pControlManager->FindEdit(LOGIN_EDIT_PASSWORD), nullptr);
    // The group's entry 6 is never shown: rows 0-5 are entries 7-12.
    for (int nRow = 0; nRow < 6; ++nRow) EXPECT_EQ(m_pScene->GetRowEntry(nRow), 7 + nRow);
    EXPECT_EQ(m_pScene->GetRowEntry(6), -1);

    std::vector<BYTE> states(SERVER_COUNT, 1);
    states[9] = 0;
    g_pAccountInfo->SetServerGroupStates(states.data(), states.size());
    g_pConfig->m_servers[8].nUserCount = 100;  // full
    g_pConfig->m_servers[10].nUserCount = SERVER_USER_COUNT_UNKNOWN;
    // In row order: entry 7 is selected, entry 8 is full with 100 of 100 users, entry 9 has state
    // 0, entry 10 has an unknown user count and so counts as closed, and entry 11 is open.
    const COLORREF expected[5] = {SERVER_ROW_SELECTED, SERVER_ROW_FULL, SERVER_ROW_CLOSED, SERVER_ROW_CLOSED,
                                  SERVER_ROW_OPEN};
    for (int nRow = 0; nRow < 5; ++nRow) EXPECT_EQ(m_pScene->GetServerRowColor(7 + nRow), expected[nRow]) << nRow;

    // The last group shows entry 13 only.
    g_pConfig->m_bySelectedGroup = 2;
    EXPECT_EQ(m_pScene->GetRowEntry(0), 13);
    EXPECT_EQ(m_pScene->GetRowEntry(1), -1);
    // Clicking a row selects it; a row beyond the group's servers is no row.
    m_pScene->OnLButtonDown(m_hWnd, 0, 500, 300, 0);
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 1);
    g_pConfig->m_bySelectedGroup = 1;
    // Rows are 28 pixels high and the click at y 300 falls in row 0. Three rows further down is
    // row 3, which is server 4. In group 2 the row after the first has no entry, so the click
    // there leaves the selection at 4.
    m_pScene->OnLButtonDown(m_hWnd, 0, 500, 300 + 28 * 3, 0);
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 4);
    g_pConfig->m_bySelectedGroup = 2;
    m_pScene->OnLButtonDown(m_hWnd, 0, 500, 300 + 28, 0);
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 4);
}

TEST_F(LoginSceneTest, ServerIndexAndStatesFromTheAnswerAreCheckedBeforeUse)
{
    struct CASE {
        int nServerIndex;
        int nStates;
        int nGroup, nServer;
        bool bConnectable;
    };
    // A valid index is split by 6: 8 gives group 1, server 2. Index 6 leaves remainder 0, which is
    // no server, so it becomes server 1 of group 1. An index outside the table, such as 200 or -3,
    // falls back to group 0, server 1.
    const CASE cases[] = {
        {8, SERVER_COUNT, 1, 2, true},
        {6, SERVER_COUNT, 1, 1, true},    // entry 6 is never shown: its first row instead
        {200, SERVER_COUNT, 0, 1, true},  // past the table: the first group
        {-3, SERVER_COUNT, 0, 1, true},
        {13, SERVER_COUNT, 2, 1, true},
        {5, 3, 0, 5, false},              // no state byte for the entry: not open
        {2, 0, 0, 2, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nServerIndex);
        OpenServerList(c.nServerIndex, c.nStates);
        EXPECT_EQ(g_pConfig->m_bySelectedGroup, c.nGroup);
        EXPECT_EQ(g_pConfig->m_bySelectedServer, c.nServer);
        EXPECT_EQ(m_pScene->IsSelectedServerOpen(), c.bConnectable);
        Key(VK_RETURN);
        const std::vector<Bytes> sent = Sent();
        // An assertion, because the checks below index into the first payload.
        ASSERT_EQ(sent.size(), c.bConnectable ? 1u : 0u);
        if (!c.bConnectable) continue;
        EXPECT_EQ(Code(sent[0]), TSMSG_MIGRATION_REQUEST);
        // The byte joins the stage with its flags: 2 + 4 + 8 = 0x0E. The request for stage 0 with
        // flags B and C in other tests is 8 + 16 = 0x18.
        EXPECT_EQ(sent[0][12], 0x0E);  // stage 2 with flags A and B
        // The index is written back from the selection, so a corrected choice is kept: 6 becomes 7
        // and 200 becomes 1.
        EXPECT_EQ(g_pAccountInfo->m_nServerIndex, 6 * c.nGroup + c.nServer);
        EXPECT_STREQ(g_pConfig->m_szNotice, MessageLine(21));
        EXPECT_EQ(g_nConnectStage, 1);
        EXPECT_EQ(g_nConnectStep, 0);
        // A notice counts as a request under way and would block Return in the next row.
        g_pConfig->ClearNotice();
    }
    // A selection past the group's servers is never offered, whatever sets it.
    OpenServerList(13);
    // Server 2 of group 2 would be entry 14, one past the table of 14. Server 7 of group 0 would
    // be entry 7, which belongs to group 1, and server 0 lies below the first row.
    g_pConfig->m_bySelectedServer = 2;
    EXPECT_FALSE(m_pScene->IsSelectedServerOpen());
    g_pConfig->m_bySelectedGroup = 0;
    g_pConfig->m_bySelectedServer = 7;
    EXPECT_FALSE(m_pScene->IsSelectedServerOpen());
    g_pConfig->m_bySelectedServer = 0;
    EXPECT_FALSE(m_pScene->IsSelectedServerOpen());
    Click(LOGIN_BUTTON_CONNECT);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LoginSceneTest, KeysMoveTheSelectionWithinTheTable)
{
    OpenServerList(1);
    struct STEP {
        int vk;
        int nGroup, nServer;
    };
    // The steps form one sequence, each starting from the selection the previous one left.
    // Changing the group goes back to server 1, while a key that would leave the table changes
    // nothing: VK_PRIOR in group 0 keeps server 6.
    const STEP steps[] = {
        {VK_UP, 0, 1},   {VK_DOWN, 0, 2},  {VK_DOWN, 0, 3}, {VK_DOWN, 0, 4},  {VK_DOWN, 0, 5},
        {VK_DOWN, 0, 6}, {VK_DOWN, 0, 6},  {VK_PRIOR, 0, 6}, {VK_NEXT, 1, 1}, {VK_NEXT, 2, 1},
        {VK_DOWN, 2, 1}, {VK_NEXT, 2, 1},  {VK_PRIOR, 1, 1}, {VK_DOWN, 1, 2}, {VK_PRIOR, 0, 1},
    };
    for (const STEP& s : steps) {
        Key(s.vk);
        EXPECT_EQ(g_pConfig->m_bySelectedGroup, s.nGroup) << s.vk;
        EXPECT_EQ(g_pConfig->m_bySelectedServer, s.nServer) << s.vk;
        // Servers count from 1 and rows from 0. Whatever the key, the selection must stay on a row
        // that is shown.
        EXPECT_TRUE(m_pScene->GetRowEntry(g_pConfig->m_bySelectedServer - 1) >= 0);
    }
}

TEST_F(LoginSceneTest, TabMovesTheFocusBetweenTheFields)
{
    const HWND hAccount = g_pControlManager->FindEdit(LOGIN_EDIT_ACCOUNT)->m_hEdit;
    const HWND hPassword = g_pControlManager->FindEdit(LOGIN_EDIT_PASSWORD)->m_hEdit;
    EXPECT_EQ(GetFocus(), hAccount);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), hPassword);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), hAccount);
    // With the focus on neither field, Tab must still lead into the form, to the account field.
    SetFocus(m_hWnd);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), hAccount);
}

TEST_F(LoginSceneTest, ServerReturnBringsBackTheNameButNotThePassword)
{
    At(T0);
    LogInWithEnter();
    Sent();
    OpenServerList(1);
    Click(LOGIN_BUTTON_SRETURN);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Code(sent[0]), TSMSG_MIGRATION_REQUEST);
    EXPECT_EQ(sent[0][12], 0x18);  // stage 0 with flags B and C
    EXPECT_EQ(m_pScene->m_byServerListMode, 0);
    // The fields are created anew on the way back, so they are looked up again after the click.
    CEditBox* pAccount = g_pControlManager->FindEdit(LOGIN_EDIT_ACCOUNT);
    CEditBox* pPassword = g_pControlManager->FindEdit(LOGIN_EDIT_PASSWORD);
    ASSERT_NE(pAccount, nullptr);
    ASSERT_NE(pPassword, nullptr);
    char szText[32];
    GetWindowText(pAccount->m_hEdit, szText, sizeof(szText));
    EXPECT_STREQ(szText, "demo");
    GetWindowText(pPassword->m_hEdit, szText, sizeof(szText));
    EXPECT_STREQ(szText, "");
    // The new fields are larger, and all they hold is sent.
    EXPECT_EQ(pAccount->m_wLimit, 19);
    Type(LOGIN_EDIT_PASSWORD, "abcdefghijklmnopq");
    Key(VK_RETURN);
    const std::vector<Bytes> login = Sent();
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[0][28])), "abcdefghijklmnopq");
}

TEST_F(LoginSceneTest, AmbientLoopPlaysWhileTheSceneLastsHoverSoundsOncePerButtonPressSoundsOnce)
{
    HSAMPLE hAmbient = g_pSoundManager->GetChannel(SOUND_RESERVED_CHANNEL);
    EXPECT_EQ(AIL_sample_status(hAmbient), SMP_PLAYING);
    // A loop count of 0 means that the sample repeats without end.
    EXPECT_EQ(AIL_sample_loop_count(hAmbient), 0);
    EXPECT_EQ(AIL_sample_pan(hAmbient), 90);

    auto playing = [] {
        int n = 0;
        // Counts the channels below the reserved one, so the ambient loop is left out and just
        // hover and press sounds are seen. StopAll before each check makes the count belong to the
        // last action.
        for (int i = 0; i < SOUND_RESERVED_CHANNEL; ++i) n += AIL_sample_status(g_pSoundManager->GetChannel(i)) == SMP_PLAYING;
        return n;
    };
    g_pSoundManager->StopAll();
    CImageButton* pLogIn = g_pControlManager->FindButton(LOGIN_BUTTON_LOGIN);
    // No frame is drawn here, so the hover flag is set by hand; in the running program the
    // button's draw sets it.
    pLogIn->m_bHover = 1;
    m_pScene->OnMouseMove(m_hWnd, 830, 540, 0);
    EXPECT_EQ(playing(), 1);
    g_pSoundManager->StopAll();
    m_pScene->OnMouseMove(m_hWnd, 831, 541, 0);  // still on the same button
    EXPECT_EQ(playing(), 0);
    // Pressing a button plays the press sound at once, before its draw latches the click; a press
    // while a click is latched plays it too; pressing beside every button plays nothing.
    m_pScene->OnLButtonDown(m_hWnd, 0, 830, 540, 0);
    EXPECT_EQ(playing(), 1);
    g_pSoundManager->StopAll();
    pLogIn->m_bHover = 0;
    m_pScene->OnLButtonDown(m_hWnd, 0, 10, 300, 0);
    EXPECT_EQ(playing(), 0);
    pLogIn->m_bClicked = 1;
    m_pScene->OnLButtonDown(m_hWnd, 0, 830, 540, 0);
    EXPECT_EQ(playing(), 1);
    pLogIn->m_bClicked = 0;
    g_pSoundManager->StopAll();
    // A disabled button under the mouse is no press.
    CImageButton* pOption = g_pControlManager->FindButton(LOGIN_BUTTON_OPTION);
    ASSERT_NE(pOption, nullptr);
    pOption->m_bHover = 1;
    m_pScene->OnLButtonDown(m_hWnd, 0, 70, 620, 0);
    EXPECT_EQ(playing(), 0);
    pOption->m_bHover = 0;

    // The character list arrived: the scene hands over to character select, whose own loop (pan
    // 64) replaces this scene's.
    g_pAccountInfo->m_byLoginResult = 1;
    g_pSoundManager->PlayReservedChannel(482, 0, 0, 55, 90, 0);  // again, after StopAll
    // Called directly because At expects the scene to stay. The loop was started again above so
    // that the pan of 64 proves a replacement and not just a start on a silent channel.
    EXPECT_EQ(m_pScene->Update(), 0);
    EXPECT_NE(g_pCharSelectScene, nullptr);
    EXPECT_EQ(g_pLoginScene, nullptr);
    EXPECT_EQ(AIL_sample_pan(hAmbient), 64);
}

TEST_F(LoginSceneTest, ServerListDrawsEachRowInItsColourAndHighlightsTheSelection)
{
    OpenServerList(8);  // group 1, server 2: entry 8 selected
    std::vector<BYTE> states(SERVER_COUNT, 1);
    states[10] = 0;
    g_pAccountInfo->SetServerGroupStates(states.data(), states.size());
    g_pConfig->m_servers[9].nUserCount = 100;
    m_pScene->Render();

    IDirectDrawSurface7* pBack = g_pGraphics->GetBackBuffer();
    DDSURFACEDESC2 d{};
    // Lock needs the size of the structure filled in beforehand.
    d.dwSize = sizeof d;
    ASSERT_EQ(pBack->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // The pitch is in bytes, so the line offset is added to a byte pointer before the result is
    // read as 16-bit pixels. Indexing by the width would go wrong when lines are padded.
    auto pixel = [&](int x, int y) { return reinterpret_cast<const WORD*>(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch)[x]; };
    auto count = [&](int nRow, COLORREF cr) {
        // The colour is converted to the surface's own format first, so that pixels can be
        // compared exactly. The counted area is 18 lines high from the row's text position and
        // ends at x 600.
        const WORD w = WORD(g_pGraphics->MatchColor(pBack, cr));
        int n = 0;
        for (int y = LOGIN_ROW_TEXT_Y + LOGIN_ROW_HEIGHT * nRow; y < LOGIN_ROW_TEXT_Y + LOGIN_ROW_HEIGHT * nRow + 18; ++y)
            for (int x = LOGIN_ROW_TEXT_X; x < 600; ++x) n += pixel(x, y) == w;
        return n;
    };
    // Entries 7-12: open, selected, full, closed, open, open.
    const COLORREF expected[6] = {SERVER_ROW_OPEN, SERVER_ROW_SELECTED, SERVER_ROW_FULL,
                                  SERVER_ROW_CLOSED, SERVER_ROW_OPEN, SERVER_ROW_OPEN};
    for (int nRow = 0; nRow < 6; ++nRow) {
        SCOPED_TRACE(nRow);
        // Each row is tested against all four colours: more than 10 pixels of its own and none of
        // the others. This catches a row drawn in two colours as well as one in the wrong colour.
        for (COLORREF cr : {SERVER_ROW_OPEN, SERVER_ROW_SELECTED, SERVER_ROW_FULL, SERVER_ROW_CLOSED}) {
            if (cr == expected[nRow])
                EXPECT_GT(count(nRow, cr), 10);
            else
                EXPECT_EQ(count(nRow, cr), 0);
        }
    }
    // The highlight strip of the board lies under the selected row only.
    const WORD wHighlight = pixel(416, LOGIN_ROW_TEXT_Y + LOGIN_ROW_HEIGHT - 3);
    EXPECT_NE(wHighlight, pixel(416, LOGIN_ROW_TEXT_Y - 3));
    EXPECT_NE(wHighlight, pixel(416, LOGIN_ROW_TEXT_Y + 2 * LOGIN_ROW_HEIGHT - 3));
    pBack->Unlock(nullptr);
}

TEST_F(LoginSceneTest, ExitAsksTheServerToLetGoOnceGreetedElseEndsAtOnce)
{
    struct CASE {
        int bHelloSeen;
        BYTE byLastResult;
        bool bRequest;
    };
    // Once greeted, the last box result decides: after 0, 4 or 9 a request is sent and the program
    // stays, after 1, 2, 3 or 5 it ends at once. Without the hello it ends at once even after
    // result 0.
    const CASE cases[] = {{1, 0, true}, {1, 4, true}, {1, 9, true}, {1, 1, false},
                          {1, 2, false}, {1, 3, false}, {1, 5, false}, {0, 0, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.bHelloSeen) + "/" + std::to_string(c.byLastResult));
        g_pAccountInfo->m_bHelloSeen = c.bHelloSeen;
        m_pScene->m_byMessageBoxResult = c.byLastResult;
        Click(LOGIN_BUTTON_EXIT);
        const std::vector<Bytes> sent = Sent();
        EXPECT_EQ(DestroyPosted(), !c.bRequest);
        ASSERT_EQ(sent.size(), c.bRequest ? 1u : 0u);
        if (c.bRequest) {
            EXPECT_EQ(Code(sent[0]), TSMSG_MIGRATION_REQUEST);
            EXPECT_EQ(sent[0][12], 0x18);  // stage 0 with flags B and C
        }
    }
}

TEST_F(LoginSceneTest, AccountButtonEndsTheProgramAndOpensTheConfiguredWebPageOnly)
{
    const std::string opened = m_dir / "opened.txt";
    const std::string opener = m_dir / "opener.sh";
    {
        std::ofstream script(opener);
        // The script stands in for the program that opens web pages and writes down the address it
        // receives. It appends, so a second start would show as a second line.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    setenv("QUELMAR_OPENER", opener.c_str(), 1);
    // Both addresses end the program, but just the first may reach the opener. The exact
    // comparison at the end fails if the file address is passed on too.
    for (const char* pszAddress : {"https://accounts.example.org/join", "file:///etc/passwd"}) {
        std::strcpy(g_pConfig->m_szSignUpAddress, pszAddress);
        Click(LOGIN_BUTTON_ACCOUNT);
        EXPECT_TRUE(DestroyPosted()) << pszAddress;
    }
    unsetenv("QUELMAR_OPENER");
    std::string text;
    // The opener is a process of its own and may be late, so its file is polled for up to 100 * 20
    // ms = 2 seconds. Reading up to a zero character fetches the whole text, line ends included.
    for (int i = 0; i < 100 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(opened);
        std::getline(in, text, '\0');
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a second opener would be late
    std::ifstream in(opened);
    std::getline(in, text, '\0');
    EXPECT_EQ(text, "https://accounts.example.org/join\n");
}

TEST_F(LoginSceneTest, DoubleClickOnAnOpenRowConnects)
{
    OpenServerList(1);
    std::vector<BYTE> states(SERVER_COUNT, 1);
    states[3] = 0;
    g_pAccountInfo->SetServerGroupStates(states.data(), states.size());
    // Two pixels below the top edge of the first row; adding whole row heights gives the same spot
    // in later rows.
    const int nRowY = LOGIN_ROW_HIT.top + 2;
    m_pScene->OnLButtonDblClk(m_hWnd, 1, 500, nRowY + 2 * LOGIN_ROW_HEIGHT, 0);  // row 2: entry 3, closed
    // A double click on a closed server still selects it; only the connection is withheld.
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 3);
    EXPECT_TRUE(Sent().empty());
    m_pScene->OnLButtonDblClk(m_hWnd, 1, 500, nRowY + 3 * LOGIN_ROW_HEIGHT, 0);
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 4);
    EXPECT_EQ(SentCodes(), std::vector<int>{TSMSG_MIGRATION_REQUEST});
    EXPECT_EQ(g_pAccountInfo->m_nServerIndex, 4);
    EXPECT_STREQ(g_pConfig->m_szNotice, MessageLine(14));
    // With the notice up, a second double click does nothing.
    m_pScene->OnLButtonDblClk(m_hWnd, 1, 500, nRowY, 0);
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 4);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LoginSceneTest, DoubleClickBehindTheMessageBoxPicksNoServer)
{
    OpenServerList(1);
    g_pMessageBox->Show(MSGBOX_OK, MessageLine(1), MessageLine(2), 0, 0);
    const int nRowY = LOGIN_ROW_HIT.top + 2;
    // Goes through the window procedure, not straight to the scene's handler, so the message box
    // stands between the click and the list as it does in the running program. Row 3 would select
    // server 4, which a selection still at 1 rules out.
    SendMessage(m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(500, nRowY + 3 * LOGIN_ROW_HEIGHT));
    EXPECT_EQ(g_pConfig->m_bySelectedServer, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(g_pConfig->HasNotice());
    EXPECT_TRUE(g_pMessageBox->m_bVisible);
}

// A mouse move redraws the cursor on the front at once, over what it covered before.
TEST_F(LoginSceneTest, MouseMoveMovesTheCursorOnTheFront)
{
    constexpr WORD kBackground = 0x0841;
    ASSERT_NE(g_pMouse, nullptr);
    ASSERT_TRUE(WriteInterfaceSample(m_dir.Path()));
    // The cursor picture is written after the application has started, so the path cache is
    // flushed and the surface loaded again before the test can draw it.
    FlushPathCache();
    g_pMouse->ReloadSurface();
    ASSERT_NE(g_pMouse->m_pSurface, nullptr);
    g_pMouse->m_bShow = 1;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kBackground;
    g_pGraphics->GetBackBuffer()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    ASSERT_EQ(g_pGraphics->Present(), 1);
    g_pMouse->SetPosition(100, 100);
    // Draw(1) puts the cursor on the front surface without a Present, which the next check relies
    // on. The background was presented beforehand, so the cursor has a known colour to cover and
    // later give back.
    ASSERT_EQ(g_pMouse->Draw(1), 1);
    const auto front = [] { return SurfacePixels(g_pGraphics->GetPrimary()); };
    const auto at = [](const std::vector<WORD>& px, int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; };
    ASSERT_NE(at(front(), 101, 102), kBackground);
    // No frame is drawn after this message. The restored spot at the old place and the new cursor
    // pixels come from the handling of the move alone.
    SendMessage(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    std::vector<WORD> px = front();
    EXPECT_EQ(at(px, 101, 102), kBackground);
    EXPECT_NE(at(px, 301, 202), kBackground);
    // Busy: the cursor stays where it is.
    g_pMouse->m_bBusy = 1;
    SendMessage(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(500, 400));
    g_pMouse->m_bBusy = 0;
    px = front();
    EXPECT_NE(at(px, 301, 202), kBackground);
    EXPECT_EQ(at(px, 501, 402), kBackground);
}

}  // namespace

TEST_F(LoginSceneTest, EveryCharacterTheFieldsAcceptIsSent)
{
    At(T0);
    // Typed one key at a time, so the boxes' limits apply; the extra characters are refused.
    const auto typeKeys = [](int nEdit, const char* pszText) {
        CEditBox* pBox = g_pControlManager->FindEdit(nEdit);
        ASSERT_NE(pBox, nullptr);
        // The cast to BYTE keeps a character above 127 from being sign-extended in the message
        // parameter.
        for (const char* p = pszText; *p; ++p) SendMessage(pBox->m_hEdit, WM_CHAR, WPARAM(BYTE(*p)), 1);
    };
    typeKeys(LOGIN_EDIT_ACCOUNT, "abcdefghijklmnopqrst");
    typeKeys(LOGIN_EDIT_PASSWORD, "ABCDEFGHIJKLMNOPQRST");
    char szAccepted[32] = {};
    GetWindowText(g_pControlManager->FindEdit(LOGIN_EDIT_ACCOUNT)->m_hEdit, szAccepted, sizeof(szAccepted));
    // The number of accepted characters is read back and not assumed. The request must then carry
    // exactly that many, for the password too, so both fields have to accept the same number.
    const size_t nAccepted = std::strlen(szAccepted);
    ASSERT_GE(nAccepted, 13u);
    Key(VK_RETURN);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 48u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[0][8])), std::string("abcdefghijklmnopqrst", nAccepted));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[0][28])), std::string("ABCDEFGHIJKLMNOPQRST", nAccepted));
}

namespace {

// The same screen on a desktop larger than the game's screen: the window stays 1024 x 768.
class LoginSceneOnLargeDesktopTest : public LoginSceneTest {
protected:
    void SetUp() override
    {
        // The desktop size has to be in place before the base fixture creates the window and the
        // display. It is put back after that fixture has taken them down again.
        SetDesktopSize(1280, 1024);
        LoginSceneTest::SetUp();
    }
    void TearDown() override
    {
        LoginSceneTest::TearDown();
        SetDesktopSize(0, 0);
    }
    // One frame as the loop makes it, and the picture that reached the window.
    void Frame(DWORD dwTime)
    {
        // The scene draws first, then the cursor goes over it on the back buffer, and Present
        // brings both to the window. Hover flags follow from drawing, so a mouse move shows its
        // effect only after a call to this helper.
        At(dwTime);
        g_pMouse->Draw(0);
        g_pGraphics->Present();
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPresentedFrame(g_pGraphics->GetDirectDraw(), m_screen, &w, &h));
        ASSERT_EQ(w, 1024);
        ASSERT_EQ(h, 768);
    }
    int Brightness(int x, int y) const
    {
        // The picture has three bytes per pixel, so the result runs from 0 to 765. Frame must have
        // filled m_screen before.
        const BYTE* p = &m_screen[(size_t(y) * 1024 + size_t(x)) * 3];
        return p[0] + p[1] + p[2];
    }
    double Lit(int x0, int y0, int x1, int y1) const  // mean brightness of the rectangle
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += Brightness(x, y);
        return sum / double((x1 - x0) * (y1 - y0));
    }
    std::vector<BYTE> m_screen;
};

}  // namespace

TEST_F(LoginSceneOnLargeDesktopTest, TheScreenIsDrawnOneToOneAndThePointerMeetsWhatIsDrawn)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(g_pGraphics->GetBackBuffer()->Width(), 1024u);
    EXPECT_EQ(g_pGraphics->GetBackBuffer()->Height(), 768u);
    D3DVIEWPORT7 vp{};
    ASSERT_EQ(g_pGraphics->GetDevice()->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.dwWidth, 1024u);
    EXPECT_EQ(vp.dwHeight, 768u);

    InjectMouseMove(100, 300);  // an empty spot of the backdrop
    Drain();
    Frame(T0 + 20);
    // The top frame's lower edge runs to the last column a clipped copy writes.
    EXPECT_GT(Brightness(1022, 80), 60);
    EXPECT_GT(Lit(1000, 78, 1023, 82), 60);
    // The LogIn picture is where it is placed, not squeezed towards the top left.
    const CImageButton* pLogIn = g_pControlManager->FindButton(LOGIN_BUTTON_LOGIN);
    ASSERT_NE(pLogIn, nullptr);
    EXPECT_EQ(pLogIn->m_rcScreen.left, 824);
    EXPECT_EQ(pLogIn->m_rcScreen.top, 538);
    const double fNormal = Lit(824, 538, 962, 572);
    EXPECT_GT(fNormal, 60);
    // A picture scaled from 1024 x 768 onto the 1280 x 1024 desktop would shrink to 4/5 of its
    // width and 3/4 of its height, with the button's corner at 659, 403 instead of 824, 538. That
    // area must be darker than the button itself.
    EXPECT_LT(Lit(824 * 4 / 5, 538 * 3 / 4, 962 * 4 / 5, 572 * 3 / 4), fNormal);
    EXPECT_FALSE(pLogIn->m_bHover);

    // The pointer over the drawn picture lights it.
    InjectMouseMove(900, 560);
    Drain();
    Frame(T0 + 40);
    EXPECT_TRUE(pLogIn->m_bHover);
    EXPECT_NE(Lit(830, 540, 890, 570), 0);
    // Measured over the same rectangle as before the move, so a difference in brightness comes
    // from the button's hover look together with the pointer drawn on it.
    const double fHover = Lit(824, 538, 962, 572);
    EXPECT_NE(fHover, fNormal);
    // Where the squeezed picture used to be, the pointer lights nothing.
    InjectMouseMove(720, 430);
    Drain();
    Frame(T0 + 60);
    EXPECT_FALSE(pLogIn->m_bHover);
    EXPECT_EQ(g_pControlManager->GetHoveredButton(), -1);
}
