/*
 * Draws and runs the party, companion and friends tabs, keeps the party roster and the friends
 * list behind them, and carries out the social action when a player is picked in the world.
 * CUISocialTab gives the windows their common tab row, close button and position. In the party,
 * m_Members lists the rows in order of arrival and points into the fixed array m_aSlots, so a
 * member's slot stays the same while its row may change. Some buttons act at once by sending a
 * message, while inviting and adding a friend set a mouse mode that SocialPickAction completes.
 * Friends are read from a file in OnCreate and written back when the window is destroyed.
 */
#include "ui/UIParty.h"

#include "net/chatmessages.h"
#include "net/partymessages.h"
#include "net/socialrequests.h"
#include "platform/editcontrol.h"
#include "platform/files.h"
#include "platform/ime.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "shell/audio/SoundManager.h"
#include "shell/config/messagetable.h"
#include "shell/core/frameglobals.h"
#include "shell/core/log.h"
#include "shell/gfx/Graphics.h"
#include "shell/gfx/Math3D.h"
#include "shell/gfx/Mouse.h"
#include "ui/HeldItem.h"
#include "ui/UILayoutFile.h"
#include "ui/UINotice.h"
#include "ui/UITextDC.h"
#include "ui/UIWndMng.h"
#include "world/items/ItemTable.h"
#include "world/objects/MyPlayer.h"
#include "world/objects/ObjectManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The tab a click has asked for, -1 for none. OnFrameButtonUp sets it and leaves the switch to the
// root window.
int g_nRequestedPartyTab = -1;
CUIParty* g_pUIParty = nullptr;

namespace {

constexpr int TAB_X0 = 12, TAB_STEP = 40, TAB_Y = 28, TAB_W = 40, TAB_H = 39;
constexpr int CLOSE_X = 69, CLOSE_Y = 441, CLOSE_W = 109, CLOSE_H = 35;
constexpr int TEXT_BUTTON_W = 108, TEXT_BUTTON_H = 35;
constexpr DWORD TEXT_BUTTON_STYLE = UIS_FRAMES_STACKED | UIS_TITLE | UIS_VISIBLE;  // 0x822
constexpr int PARTY_CLOSE_SOUND = 7;

// Message lines of the party window.
constexpr int LINE_PARTY_CLOSE = 1032, LINE_FIRST_PARTY_ACTION = 1033, LINE_LEADER = 1041;
constexpr int LINE_LEADER_RACE = 1042, LINE_MEMBER_RACE = 1043, LINE_INVITE_TEXT = 1044, LINE_INVITE_TITLE = 1045;
constexpr int LINE_LEFT_PARTY = 1046, LINE_FIRST_CLASS = 411, LINE_FIRST_SEX = 414;

// Party actions by button index.
enum PartyAction { ACT_INVITE, ACT_DISBAND, ACT_KICK, ACT_LEAVE, ACT_SUMMON, ACT_SUMMON_ALL, ACT_WHISPER, ACT_CHAT };
constexpr POINT PARTY_ACTION_PLACES[PARTY_ACTION_BUTTONS] = {{12, 284}, {120, 284}, {12, 320}, {120, 320},
                                                            {12, 356}, {120, 356}, {12, 392}, {120, 392}};

// Window rows and faces.
constexpr int ROW_STEP = 37, ROW_LEFT = 18, ROW_RIGHT = 222, ROW_TOP = 79, ROW_BOTTOM = 115;
constexpr int BOX_W = 140, BOX_H = 40;
// The rows of the gauge picture that hold the filled bar, 6 up to but not including 12; the frame
// is cut from the top of the same picture.
constexpr int GAUGE_FILL_TOP = 6, GAUGE_FILL_BOTTOM = 12;
constexpr COLORREF WHITE = RGB(255, 255, 255);

// Diffuse and ambient are pure blue, which tints the leader's box; the other boxes use the item
// table's default material.
const D3DMATERIAL7 LEADER_MATERIAL = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};

void PlaySound(int nSound)
{
    if (g_pSoundManager) g_pSoundManager->PlayEffect(nSound);
}

// Nulls the pointer as well, so OnCreate and the destructor can both call it without releasing a
// surface twice.
void ReleaseSurface(IDirectDrawSurface7*& p)
{
    if (p) p->Release();
    p = nullptr;
}

const CUIMesh* ButtonShapes()
{
    return g_pUIWndMng ? &g_pUIWndMng->m_ButtonShapes.m_Mesh : nullptr;
}

void ReleasePartyButton()
{
    if (g_pUIWndMng) g_pUIWndMng->m_MainPanel.m_aButtons[PANEL_PARTY].m_nPressed = 0;
}

void DropSkillDrag()
{
    if (g_pUIWndMng) g_pUIWndMng->m_SkillMagic.CancelDrag();
}

int OwnLevel()
{
    return g_pMyPlayer ? g_pMyPlayer->m_Values.byLevel : 0;
}

// The own player's id, or 0.
uint32_t OwnId()
{
    return g_pMyPlayer ? g_pMyPlayer->m_dwObjectId : 0;
}

// Works as a switch: choosing the mode that is already on turns it off, and choosing another
// replaces it.
void SetPickMode(int nMode)
{
    if (g_pMouse) g_pMouse->m_nActionMode = g_pMouse->m_nActionMode == nMode ? 0 : nMode;
}

// A textured quad with its top-left at screen (x, y), blended at the alpha, with the material (the
// item table's default without one).
void DrawSprite(IDirectDrawSurface7* pTexture, int x, int y, int w, int h, float u0, float v0, float u1, float v1,
                int nAlpha, const D3DMATERIAL7* pMaterial)
{
    IDirect3DDevice7* pDevice = g_pGraphics ? g_pGraphics->GetDevice() : nullptr;
    if (!pDevice || !pTexture) return;
    const float fw = float(w), fh = float(h);
    // The quad runs right and down from the origin, hence the negative heights. The world matrix
    // then carries it to its place on the screen.
    D3DVERTEX v[4] = {{0, 0, 0, 0, 0, -1, u0, v0},
                      {fw, 0, 0, 0, 0, -1, u1, v0},
                      {fw, -fh, 0, 0, 0, -1, u1, v1},
                      {0, -fh, 0, 0, 0, -1, u0, v1}};
    WORD aIndices[6] = {0, 1, 3, 1, 2, 3};
    D3DMATRIX m;
    MatrixIdentity(&m);
    // Turns screen coordinates, with y downward, into world ones with y upward: (4, 100) becomes
    // (-509, 284).
    m._41 = float(x) - 513.0f;
    m._42 = 384.0f - float(y);
    pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m);
    // Point filtering keeps the small pictures sharp; linear filtering is set again below for
    // whatever draws next.
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    // The alpha belongs in the top byte, so 100 becomes 0x64000000. The clamp keeps a larger value
    // from losing its high bits in the shift.
    g_pGraphics->BeginAlphaBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, DWORD(std::clamp(nAlpha, 0, 255)) << 24);
    pDevice->SetTexture(0, pTexture);
    if (!pMaterial && g_pItemTable) pMaterial = g_pItemTable->GetMaterial(0);
    if (pMaterial) pDevice->SetMaterial(pMaterial);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 4, aIndices, 6, 0);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    g_pGraphics->EndAlphaBlend();
}

const char* ClassName(int nClass)
{
    // The range check matters because the lines adjoin: classes are 411 to 413 and the sexes start
    // at 414, so class 3 would print a sex. The class from a party record has four bits and can
    // reach 15.
    return nClass >= 0 && nClass <= 2 ? MessageLine(LINE_FIRST_CLASS + nClass) : "";
}

const char* SexName(int nSex)
{
    return nSex >= 0 && nSex <= 1 ? MessageLine(LINE_FIRST_SEX + nSex) : "";
}

// A one-pixel white frame around the rectangle.
void FrameWhite(HDC hDC, const RECT& rc)
{
    HBRUSH hBrush = CreateSolidBrush(WHITE);
    // FillRect leaves out the right and bottom edges, so each strip is exactly one pixel thick and
    // lies inside the rectangle.
    const RECT edges[] = {{rc.left, rc.top, rc.right, rc.top + 1},
                          {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                          {rc.left, rc.top, rc.left + 1, rc.bottom},
                          {rc.right - 1, rc.top, rc.right, rc.bottom}};
    for (const RECT& edge : edges) FillRect(hDC, &edge, hBrush);
    DeleteObject(hBrush);
}

bool Inside(int x, int y, int nLeft, int nTop, int nRight, int nBottom)
{
    // Left and top belong to the area, right and bottom do not, so areas that touch never both
    // claim a point.
    return x >= nLeft && x < nRight && y >= nTop && y < nBottom;
}

}  // namespace

// --- the shared frame of the three tabs ------------------------------------------------------

void CUISocialTab::CreateFrame(int nFirstTabShape, int nCloseLine, DWORD dwCloseStyle)
{
    // A derived window calls this from its own OnCreate before it adds its buttons; the base
    // window is created here and not by the caller.
    CUIGameWnd::OnCreate();
    for (int i = 0; i < SOCIAL_TAB_BUTTONS; ++i) {
        const RECT rc = {TAB_X0 + TAB_STEP * i, TAB_Y, TAB_W, TAB_H};
        m_aTabButtons[i].CreateFromShape("", ButtonShapes(), nFirstTabShape + i, UIS_VISIBLE, &rc, this);
    }
    const RECT rcClose = {CLOSE_X, CLOSE_Y, CLOSE_W, CLOSE_H};
    m_CloseButton.CreateFromShape(MessageLine(nCloseLine), ButtonShapes(), 0, dwCloseStyle, &rcClose, this);
}

void CUISocialTab::CreateTextButton(CUIButton& button, int nLine, int x, int y)
{
    const RECT rc = {x, y, TEXT_BUTTON_W, TEXT_BUTTON_H};
    button.CreateFromShape(MessageLine(nLine), ButtonShapes(), 0, TEXT_BUTTON_STYLE, &rc, this);
}

// Moves the other tabs along, so that a switch shows the next window in the same place. This one
// has already moved and is skipped.
void CUISocialTab::OnMoved(CUIWnd* /*pSender*/, int x, int y)
{
    if (!g_pUIWndMng) return;
    for (int nTab = 0; nTab < PARTY_TAB_COUNT; ++nTab)
        if (CUIWnd* pTab = g_pUIWndMng->GetPartyTabWindow(nTab); pTab && pTab != this) pTab->MoveTo(x, y, 0);
}

void CUISocialTab::Close()
{
    if (g_pUIWndMng) g_pUIWndMng->m_pFocused = nullptr;
    Show(false);
    // The main panel's party button stays down while a tab is open, so closing has to release it.
    ReleasePartyButton();
    PlaySound(m_nCloseSound);
}

void CUISocialTab::OnKeyDown(CUIWnd* /*pSender*/, int nVirtualKey)
{
    if (nVirtualKey == VK_ESCAPE) Close();
}

// True means that the sender belongs to the frame, even when the release did nothing, so the
// derived window must not look at it further.
bool CUISocialTab::OnFrameButtonUp(CUIWnd* pSender)
{
    if (pSender == &m_CloseButton) {
        if (m_CloseButton.m_nPressed == 1) Close();
        return true;
    }
    for (int i = 0; i < SOCIAL_TAB_BUTTONS; ++i) {
        if (pSender != &m_aTabButtons[i]) continue;
        // The fourth tab names no window; the root drops its request.
        if (m_aTabButtons[i].m_nPressed == 1) g_nRequestedPartyTab = i;
        return true;
    }
    return false;
}

// --- party window ---------------------------------------------------------------------------

COLORREF PartyNameColor(int nOwnLevel, int nMemberLevel, int bOwn)
{
    // The own name is white whatever the levels. Otherwise the distance counts in both directions:
    // seen from level 40, a member at 35 is yellow, 46 white, 60 pale green and 61 grey.
    if (bOwn) return WHITE;
    const int d = std::abs(nOwnLevel - nMemberLevel);
    if (d <= 5) return RGB(227, 227, 0);
    if (d <= 10) return WHITE;
    if (d <= 20) return RGB(149, 255, 149);
    return RGB(128, 128, 128);
}

// With a valid maximum and width the bar has at least one pixel: 150 of 300 at width 100 gives 50,
// while 1 of 300 comes to 0 and is raised to 1, as is a member at 0. The result is 0 only without
// a maximum or a width. The 64-bit product cannot overflow before the division.
int PartyGaugeWidth(int nHp, int nMaxHp, int nWidth)
{
    if (nMaxHp <= 0 || nWidth <= 0) return 0;
    const int nHeld = std::clamp(nHp, 0, nMaxHp);
    return std::clamp(int(int64_t(nWidth) * nHeld / nMaxHp), 1, nWidth);
}

CUIParty::CUIParty()
{
    m_nCloseSound = PARTY_CLOSE_SOUND;
    g_pUIParty = this;
}

CUIParty::~CUIParty()
{
    // Cleared only if it still points here, so a window created later keeps its registration.
    if (g_pUIParty == this) g_pUIParty = nullptr;
    ReleaseSurface(m_pFaceTexture);
    ReleaseSurface(m_pBoxTexture);
    ReleaseSurface(m_pGauge);
}

void CUIParty::OnCreate()
{
    CreateFrame(39, LINE_PARTY_CLOSE, UIS_VISIBLE | UIS_TITLE | UIS_FRAMES_STACKED);
    for (int i = 0; i < PARTY_ACTION_BUTTONS; ++i)
        CreateTextButton(m_aActionButtons[i], LINE_FIRST_PARTY_ACTION + i, PARTY_ACTION_PLACES[i].x,
                         PARTY_ACTION_PLACES[i].y);
    if (!g_pGraphics) return;
    // Released first, so that creating the window a second time does not lose the earlier
    // surfaces.
    ReleaseSurface(m_pFaceTexture);
    ReleaseSurface(m_pBoxTexture);
    g_pGraphics->LoadTexture(".\\UI\\face.dat", &m_pFaceTexture, &m_nFaceWidth, &m_nFaceHeight);
    g_pGraphics->LoadTexture(".\\UI\\ct_bg.dat", &m_pBoxTexture, &m_nBoxWidth, &m_nBoxHeight);
    int nWidth = 0, nHeight = 0;
    // m_rcGauge takes the picture's size only when it loaded. The drawing methods test for missing
    // pictures, so the window works without them.
    if (g_pGraphics->LoadImage(".\\UI\\pt_hp.dat", &m_pGauge, &nWidth, &nHeight, 1, 0) && m_pGauge) {
        g_pGraphics->SetColorKey(m_pGauge, 0);
        m_rcGauge = {0, 0, nWidth, nHeight};
    }
}

// Gives the lowest slot marked free by m_nSlot -1, or null when the party is full. The slot
// remains free until the caller writes its number.
PartyMember* CUIParty::FindFreeSlot()
{
    for (PartyMember& slot : m_aSlots)
        if (slot.m_nSlot == -1) return &slot;
    return nullptr;
}

void CUIParty::FreeSlot(PartyMember& member)
{
    // Relies on a default PartyMember having m_nSlot -1, the mark that FindFreeSlot looks for.
    member = PartyMember{};
}

void CUIParty::AddSelf(int bLeader)
{
    PartyMember* pSlot = FindFreeSlot();
    // Without a free slot or an own player nothing is added and nobody is told.
    if (!pSlot || !g_pMyPlayer) return;
    const CMyPlayer& me = *g_pMyPlayer;
    *pSlot = PartyMember{};
    // The slot's number is its index in m_aSlots; Render and RenderFaces pass it on to choose the
    // minimap marker.
    pSlot->m_nSlot = int32_t(pSlot - m_aSlots);
    pSlot->m_bLeader = bLeader;
    pSlot->m_bOwn = 1;
    // Copies no terminator; the fresh PartyMember above has left the rest of the field zero.
    std::memcpy(pSlot->m_szName, me.m_szName, strnlen(me.m_szName, sizeof me.m_szName));
    pSlot->m_dwId = me.m_dwObjectId;
    pSlot->m_byClass = me.m_bClass;
    pSlot->m_bySex = uint8_t(me.m_nKindGroup);
    pSlot->m_byLevel = me.m_Values.byLevel;
    // Negative hit points become 0 first, since -1 would turn into 65535 in the unsigned field.
    pSlot->m_wHp = uint16_t(std::max<int16_t>(me.m_Values.sHp, 0));
    m_Members.push_back(pSlot);
}

// Reads 28 bytes: the name in 0 to 19, the id at 20 and a packed word at 24. The caller must
// supply at least that many.
void CUIParty::AddMember(const uint8_t* pRecord)
{
    PartyMember* pSlot = FindFreeSlot();
    if (!pSlot) {
        WriteLog(nullptr, 1, ">>> \xC6\xC4\xC6\xBC \xC3\xDF\xB0\xA1\xB8\xA6 \xC0\xA7\xC7\xD1 \xBD\xBD\xB7\xD4 \xB0\xF8\xB0\xA3 "
                              "\xC7\xD2\xB4\xE7 \xBD\xC7\xC6\xD0!.\n");  // 파티 추가를 위한 슬롯 공간 할당 실패
        return;
    }
    *pSlot = PartyMember{};
    pSlot->m_nSlot = int32_t(pSlot - m_aSlots);
    // The name field is 20 bytes and need not be terminated.
    std::memcpy(pSlot->m_szName, pRecord, strnlen(reinterpret_cast<const char*>(pRecord), PARTY_RECORD_NAME_SIZE));
    // Put together byte by byte with the lowest first, so the record needs no alignment: bytes 34
    // 12 00 00 read as 0x1234.
    auto u32 = [&](int nAt) {
        return uint32_t(pRecord[nAt]) | uint32_t(pRecord[nAt + 1]) << 8 | uint32_t(pRecord[nAt + 2]) << 16 |
               uint32_t(pRecord[nAt + 3]) << 24;
    };
    pSlot->m_dwId = u32(20);
    // Level in bits 0-7, the spare kind in 8-11, class in 12-15, sex in bit 16 and leader in bit
    // 17. For example 0x32032 is level 50, class 2, sex 1 and leader.
    const uint32_t dwPacked = u32(24);
    pSlot->m_byLevel = uint8_t(dwPacked & 0xFF);
    pSlot->m_bySpareKind = uint8_t((dwPacked >> 8) & 0xF);
    pSlot->m_byClass = uint8_t((dwPacked >> 12) & 0xF);
    pSlot->m_bySex = uint8_t((dwPacked >> 16) & 1);
    pSlot->m_bLeader = int32_t((dwPacked >> 17) & 1);
    m_Members.push_back(pSlot);
}

// An unknown id is logged and changes nothing, not even the selection.
void CUIParty::RemoveMember(uint32_t dwId)
{
    const auto it = std::find_if(m_Members.begin(), m_Members.end(), [&](const PartyMember* p) { return p->m_dwId == dwId; });
    if (it == m_Members.end()) {
        WriteLog(nullptr, 1, ">>> \xC6\xC4\xC6\xBC \xBB\xE8\xC1\xA6\xBD\xC3 \xC6\xC4\xC6\xBC \xC0\xCE\xB5\xA6\xBD\xBA "
                              "\xB0\xCB\xBB\xF6 \xBD\xC7\xC6\xD0.\n");  // 파티 삭제시 파티 인덱스 검색 실패
        return;
    }
    // The slot is freed while the list still points to it. Erasing then moves only pointers, so
    // the other members stay where they are in m_aSlots.
    FreeSlot(**it);
    m_Members.erase(it);
    // The selection names a row; a removed row before it would shift it onto another member.
    m_nSelectedRow = m_nSelectedSlot = -1;
}

// The name returned lies in the member's slot and lasts until that slot is freed; copy it to keep
// it longer.
const char* CUIParty::FindMember(uint32_t dwId) const
{
    for (const PartyMember* p : m_Members)
        if (p->m_dwId == dwId) return p->m_szName;
    return nullptr;
}

int CUIParty::IsMember(uint32_t dwId) const
{
    return FindMember(dwId) ? 1 : 0;
}

void CUIParty::Clear()
{
    // m_nPendingInviterId is left alone on purpose: PartyInviteAcceptCallback still needs it after
    // this call, and callers that are done with the invitation zero it themselves.
    m_nSelectedRow = m_nSelectedSlot = -1;
    m_Members.clear();
    m_bInParty = m_bLeader = 0;
    for (PartyMember& slot : m_aSlots) FreeSlot(slot);
}

// m_nPendingInviterId must name the inviter by the time the player answers, as both callbacks send
// it.
void CUIParty::ShowInvitation(const char* pszName)
{
    if (!g_pUIWndMng) return;
    CUICommDlg& dlg = g_pUIWndMng->m_CommDlg;
    char szText[UI_TEXT_SIZE];
    // The message line is the format here, so it must contain one "%s" and nothing else that takes
    // an argument. A null name prints as empty.
    std::snprintf(szText, sizeof szText, MessageLine(LINE_INVITE_TEXT), pszName ? pszName : "");
    dlg.Ask(MessageLine(LINE_INVITE_TITLE), szText, PartyInviteAcceptCallback, PartyInviteRefuseCallback);
    g_pUIWndMng->BringToFront(&dlg);
}

// A leader who leaves disbands the whole party; another member sends a leave message and sees the
// notice. Outside a party nothing happens.
void CUIParty::Leave()
{
    if (!m_bInParty) return;
    if (m_bLeader) {
        // The server's disband message prints its own line.
        SendPartyDisbandMsg();
        Clear();
        m_nPendingInviterId = 0;
        return;
    }
    if (m_Members.empty()) return;
    // Sent before Clear, which empties the list that the first id comes from.
    SendPartyLeaveMsg(m_Members.front()->m_dwId, OwnId());
    Clear();
    m_nPendingInviterId = 0;
    UINotice(PARTY_LINE_COLOR, "%s", MessageLine(LINE_LEFT_PARTY));
}

// Follows the layout of RenderFaces: the own character takes no place, the first box starts 5
// pixels above PARTY_FACES_TOP and the next ones lie PARTY_FACES_STEP apart. A change to either
// method must be made in both. Returns 0 when no box is hit.
uint32_t CUIParty::MemberAtPoint(int x, int y) const
{
    if (m_Members.size() < 2) return 0;
    int nTop = PARTY_FACES_TOP - 5;
    for (const PartyMember* p : m_Members) {
        if (p->m_bOwn) continue;
        if (Inside(x, y, 4, nTop, 4 + BOX_W, nTop + BOX_H)) return p->m_dwId;
        nTop += PARTY_FACES_STEP;
    }
    return 0;
}

// The picture is a sheet of square faces, with the sex choosing the column and the class the row.
// The size check also guards the divisions.
void CUIParty::DrawFace(const PartyMember& member, int x, int y)
{
    if (!m_pFaceTexture || m_nFaceWidth <= 0 || m_nFaceHeight <= 0) return;
    const float fu = float(PARTY_FACE_SIZE) / float(m_nFaceWidth), fv = float(PARTY_FACE_SIZE) / float(m_nFaceHeight);
    const float u0 = fu * float(member.m_bySex), v0 = fv * float(member.m_byClass);
    DrawSprite(m_pFaceTexture, x, y, PARTY_FACE_SIZE, PARTY_FACE_SIZE, u0, v0, u0 + fu, v0 + fv, 255, nullptr);
}

void CUIParty::DrawBox(int x, int y, bool bLeader)
{
    if (m_nBoxWidth <= 0 || m_nBoxHeight <= 0) return;
    // The part of the texture that 140 pixels cover, about 0.55 of one 256 wide. A narrower
    // texture is stretched over the box, because the coordinate stops at 1.
    const float u1 = std::min(float(BOX_W) / float(m_nBoxWidth), 1.0f);
    const float v1 = std::min(float(BOX_H) / float(m_nBoxHeight), 1.0f);
    DrawSprite(m_pBoxTexture, x, y, BOX_W, BOX_H, 0, 0, u1, v1, 100, bLeader ? &LEADER_MATERIAL : nullptr);
}

// The empty frame is drawn for each member, the filling only for one whose player object is known
// and close by. A distant member therefore shows an empty gauge, which says nothing about its
// health.
void CUIParty::DrawGauge(const PartyMember& member, int y)
{
    if (!m_pGauge || !g_pGraphics) return;
    const int nWidth = m_rcGauge.right;
    // Leaves off the six rows of the filling: a picture 12 high gives rows 0 to 5 as the frame,
    // and rows 6 to 11 are the bar laid over the same spot.
    RECT rcFrame = {0, 0, nWidth, std::max(0, int(m_rcGauge.bottom) - GAUGE_FILL_TOP)};
    g_pGraphics->BltFast(44, y + 18, m_pGauge, &rcFrame, 1);
    const CPlayer* pPlayer =
        g_pObjectManager ? static_cast<const CPlayer*>(g_pObjectManager->FindPlayer(int32_t(member.m_dwId))) : nullptr;
    if (!pPlayer || !g_pMyPlayer) return;
    // Each axis is tested by itself, so the range is a square around the own character, and a
    // distance of exactly PARTY_GAUGE_CELLS still counts.
    if (std::abs(pPlayer->m_nTileX - g_pMyPlayer->m_nTileX) > PARTY_GAUGE_CELLS ||
        std::abs(pPlayer->m_nTileY - g_pMyPlayer->m_nTileY) > PARTY_GAUGE_CELLS)
        return;
    const int nFill = PartyGaugeWidth(pPlayer->m_sPartyHp, pPlayer->m_sPartyHpMax, nWidth);
    if (nFill <= 0) return;
    RECT rcFill = {0, GAUGE_FILL_TOP, nFill, GAUGE_FILL_BOTTOM};
    g_pGraphics->BltFast(44, y + 18, m_pGauge, &rcFill, 1);
}

void CUIParty::RenderFaces()
{
    int y = PARTY_FACES_TOP;
    // Remembers each member's height on the screen, so the second pass puts the gauge and name
    // beside the right face.
    std::vector<std::pair<const PartyMember*, int>> drawn;
    for (const PartyMember* p : m_Members) {
        if (p->m_bOwn) continue;
        DrawBox(4, y - 5, p->m_bLeader != 0);
        DrawFace(*p, 8, y - 1);
        if (g_pUIWndMng) g_pUIWndMng->m_MiniMap.RenderMarker(p->m_nSlot, 129, y, 120);
        drawn.push_back({p, y});
        y += PARTY_FACES_STEP;
    }
    if (drawn.empty() || !g_pGraphics) return;
    // Names and gauges go over the quads once the device's pass is done with them.
    g_pGraphics->RestartScene();
    for (const auto& [p, nY] : drawn) DrawGauge(*p, nY);
    CUITextDC dc;
    if (!dc.Ok()) return;
    for (const auto& [p, nY] : drawn) {
        SetTextColor(dc.Get(), PartyNameColor(OwnLevel(), p->m_byLevel, p->m_bOwn));
        TextOutA(dc.Get(), 44, nY, p->m_szName, int(strnlen(p->m_szName, sizeof p->m_szName)));
    }
}

void CUIParty::Render()
{
    CUIGameWnd::Render();
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    int nRow = 0;
    for (const PartyMember* p : m_Members) {
        const int nRowTop = nTop + ROW_STEP * nRow++;
        DrawFace(*p, nLeft + 20, nRowTop + 80);
        // The own character uses marker 0 whatever slot it holds; the others use their slot
        // number.
        if (g_pUIWndMng) g_pUIWndMng->m_MiniMap.RenderMarker(p->m_bOwn ? 0 : p->m_nSlot, nLeft + 206, nRowTop + 99, 120);
    }
    // The text comes after all the faces, so the device context is opened once and not for each
    // row.
    RenderRows();
}

void CUIParty::RenderRows()
{
    CUITextDC dc(true);
    if (!dc.Ok()) return;
    const HDC hDC = dc.Get();
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    int nRow = 0;
    for (const PartyMember* p : m_Members) {
        const int nRowTop = nTop + ROW_STEP * nRow++;
        RECT rc = {nLeft + 53, nRowTop + 84, nLeft + 218, nRowTop + 120};
        SetTextColor(hDC, PartyNameColor(OwnLevel(), p->m_byLevel, p->m_bOwn));
        DrawTextA(hDC, p->m_szName, -1, &rc, DT_LEFT | DT_WORDBREAK);
        SetTextColor(hDC, WHITE);
        if (p->m_bLeader) DrawTextA(hDC, MessageLine(LINE_LEADER), -1, &rc, DT_RIGHT | DT_WORDBREAK);
        char szLine[UI_TEXT_SIZE];
        // The leading newline moves this text to the second line of the rectangle that also holds
        // the name.
        std::snprintf(szLine, sizeof szLine, "\n%s %s %s", MessageLine(p->m_bLeader ? LINE_LEADER_RACE : LINE_MEMBER_RACE),
                      ClassName(p->m_byClass), SexName(p->m_bySex));
        DrawTextA(hDC, szLine, -1, &rc, DT_LEFT | DT_WORDBREAK);
    }
    // The frame fits the area OnLButtonDown tests: for row 2 it runs from 79 + 74 = 153 to 115 +
    // 74 = 189 below the window's top.
    if (m_nSelectedRow >= 0) {
        const RECT rcFrame = {nLeft + ROW_LEFT, nTop + ROW_STEP * m_nSelectedRow + ROW_TOP, nLeft + ROW_RIGHT,
                              nTop + ROW_STEP * m_nSelectedRow + ROW_BOTTOM};
        FrameWhite(hDC, rcFrame);
    }
}

// A press first puts back a held item and ends a skill drag, wherever in the window it lands. Then
// it looks for a row: each is 36 pixels high with one pixel between, and a press on an empty row
// keeps the old selection.
void CUIParty::OnLButtonDown(CUIWnd* /*pSender*/, int x, int y)
{
    if (g_pUIWndMng && g_HeldItem.m_bHolding) g_pUIWndMng->m_Inventory.ReturnHeldItem();
    DropSkillDrag();
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    for (int r = 0; r < PARTY_MAX_MEMBERS; ++r) {
        if (!Inside(x, y, nLeft + ROW_LEFT, nTop + ROW_TOP + ROW_STEP * r, nLeft + ROW_RIGHT,
                    nTop + ROW_BOTTOM + ROW_STEP * r))
            continue;
        if (r < GetMemberCount()) {
            m_nSelectedRow = r;
            m_nSelectedSlot = m_Members[size_t(r)]->m_nSlot;
        }
        return;
    }
}

void OpenChatInputWith(const char* pszText)
{
    // The text must not be null, because its length is taken below.
    if (!g_pUIWndMng) return;
    CUIEdit& line = g_pUIWndMng->m_SysChat.m_InputLine;
    line.m_bDraw = 1;
    line.Activate();
    line.SetText(pszText);
    // The caret to the end, as an End key would put it.
    if (const HWND hEdit = line.GetEditWindow()) {
        const WPARAM nLength = WPARAM(std::strlen(pszText));
        // Equal start and end select nothing and just place the caret, so typing goes on after the
        // text.
        SendMessage(hEdit, EM_SETSEL, nLength, LPARAM(nLength));
    }
}

void CUIParty::OpenChatInput(const char* pszText)
{
    // Passes on to the free function, which the friends window uses as well.
    OpenChatInputWith(pszText);
}

void CUIParty::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    if (OnFrameButtonUp(pSender)) return;
    int nAction = -1;
    for (int i = 0; i < PARTY_ACTION_BUTTONS; ++i)
        if (pSender == &m_aActionButtons[i] && m_aActionButtons[i].m_nPressed == 1) nAction = i;
    switch (nAction) {
    case ACT_INVITE: SetPickMode(PICK_PARTY_INVITE); break;
    case ACT_DISBAND:
        // Only the leader may disband. Here and on a kick the local party changes at once, without
        // waiting for the server's answer.
        if (!m_bInParty || !m_bLeader) break;
        SendPartyDisbandMsg();
        Clear();
        m_nPendingInviterId = 0;
        break;
    case ACT_KICK: {
        const int s = m_nSelectedRow;
        // Row 0 of a party the own character founded is the own character.
        if (!m_bInParty || !m_bLeader || s <= 0 || s >= GetMemberCount()) break;
        SendPartyKickMsg(m_Members[size_t(s)]->m_dwId);
        // With two members, kicking one leaves the leader alone, so the party ends. With three or
        // more just that row goes.
        if (GetMemberCount() > 2) {
            RemoveMember(m_Members[size_t(s)]->m_dwId);
        } else {
            Clear();
            m_nPendingInviterId = 0;
        }
        break;
    }
    case ACT_LEAVE: Leave(); break;
    case ACT_WHISPER:
        if (m_nSelectedRow >= 0 && m_nSelectedRow < GetMemberCount()) {
            char szText[UI_TEXT_SIZE];
            // The name is cut at 250 characters, so the command and its closing space fit around
            // it.
            std::snprintf(szText, sizeof szText, "/@ %.250s ", m_Members[size_t(m_nSelectedRow)]->m_szName);
            OpenChatInput(szText);
        }
        break;
    case ACT_CHAT: OpenChatInput("/# "); break;
    default: break;  // the summon buttons do nothing
    }
}

void PartyInviteAcceptCallback()
{
    if (!g_pUIWndMng || !g_pUIParty) return;
    CUIWndMng& root = *g_pUIWndMng;
    root.m_CommDlg.Show(false);
    CUIParty& party = *g_pUIParty;
    party.Show(true);
    party.Center();
    // Called by hand after centring, so the other tabs take the same position.
    party.OnMoved(&party, party.m_rcAbsolute.left, party.m_rcAbsolute.top);
    root.BringToFront(&party);
    // Sent while the inviter's id is at hand. Clear then drops the old roster, ready for the list
    // the server sends.
    SendPartyInviteAcceptMsg(uint32_t(party.m_nPendingInviterId));
    // The inviter id stays until the server's party list arrives.
    party.Clear();
}

void PartyInviteRefuseCallback()
{
    if (!g_pUIWndMng || !g_pUIParty) return;
    g_pUIWndMng->m_CommDlg.Show(false);
    // The refusal needs the inviter's id, so it goes out before the id is zeroed.
    SendPartyInviteRefuseMsg(uint32_t(g_pUIParty->m_nPendingInviterId), 0);
    g_pUIParty->Clear();
    g_pUIParty->m_nPendingInviterId = 0;
}

// --- companion window -----------------------------------------------------------------------

void CUICompanion::OnCreate()
{
    CreateFrame(19, 1062, TEXT_BUTTON_STYLE);
    constexpr POINT places[ACTION_BUTTONS] = {{12, 325}, {120, 325}, {12, 361}, {120, 361}, {12, 397}, {120, 397}};
    for (int i = 0; i < ACTION_BUTTONS; ++i) CreateTextButton(m_aActionButtons[i], 1063 + i, places[i].x, places[i].y);
}

void CUICompanion::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    // The six action buttons have no function.
    OnFrameButtonUp(pSender);
}

// --- friends window and file ----------------------------------------------------------------

CUIFriend* g_pUIFriend = nullptr;

namespace {

// Numbers in the message table. Some of the lines serve as formats and must keep to their
// arguments: 1087 takes an int, 1088, 1089, 1091 and 1096 a string, and 1095 a double.
enum FriendLine {
    LINE_FRIEND_CLOSE = 1082,
    LINE_FRIEND_ADD = 1083,
    LINE_FRIEND_WHISPER = 1084,
    LINE_FRIEND_DELETE = 1085,
    LINE_FRIEND_CHECK = 1086,
    LINE_FRIEND_TOTAL = 1087,
    LINE_FRIEND_ONLINE = 1088,
    LINE_FRIEND_OFFLINE = 1089,
    LINE_FRIEND_PICK_WHISPER = 1090,
    LINE_FRIEND_WHISPER_COMMAND = 1091,
    LINE_FRIEND_DELETED = 1092,
    LINE_FRIEND_CHECK_BUSY = 1093,
    LINE_FRIEND_PICK_CHECK = 1094,
    LINE_FRIEND_CHECK_WAIT = 1095,
    LINE_FRIEND_CHECKING = 1096,
};
constexpr int FRIEND_FIRST_LINE_MAX = 127;
constexpr int FRIEND_ROW_X = 35, FRIEND_ROW_Y = 90, FRIEND_ROW_STEP = 14, FRIEND_ROW_W = 100;
constexpr COLORREF FRIEND_TEXT_COLOR = RGB(0xD0, 0xD0, 0xD0);
// A COLORREF stores red in its lowest byte, so 0xFE00 is a nearly full green.
constexpr COLORREF FRIEND_ONLINE_COLOR = 0xFE00;
constexpr COLORREF FRIEND_HIGHLIGHT = 0x8A8A8A;
constexpr int FRIEND_COMPOSITION_MAX = 40;
constexpr COLORREF PICK_COLOR_LINE_OK = 0xFF06;
constexpr COLORREF PICK_SENT_COLOR = RGB(121, 250, 252);

// XOR with the same byte undoes itself, so this one function serves for both reading and writing.
std::string Masked(const std::string& text)
{
    std::string out = text;
    for (char& c : out) c = char(uint8_t(c) ^ FRIEND_FILE_MASK);
    return out;
}

void CopyOwnName(std::string& out)
{
    out.clear();
    if (g_pMyPlayer) out.assign(g_pMyPlayer->m_szName, strnlen(g_pMyPlayer->m_szName, sizeof g_pMyPlayer->m_szName));
}

}  // namespace

std::string MakeFriendsFileName(const char* pszOwnName, const char* pszServerName)
{
    std::string name = "FriendsList_" + std::string(pszOwnName ? pszOwnName : "") + "(" +
                       std::string(pszServerName ? pszServerName : "") + ").txt";
    // Characters that Windows forbids in file names become X: "A/B" on server "S1" gives
    // "FriendsList_AXB(S1).txt". The test of c is needed because strchr also finds the terminating
    // zero.
    for (char& c : name)
        if (std::strchr("\\/:*?\"<>|", c) && c) c = 'X';
    return name;
}

void FriendList::Load(CUIFriend* pOwner, const char* pszOwnName, const char* pszServerName)
{
    // Emptied, and the two names stored, before the file is read. A missing file thus gives an
    // empty list that Save can still write under the right name.
    m_Entries.clear();
    m_strOwnName = pszOwnName ? pszOwnName : "";
    m_strServerName = pszServerName ? pszServerName : "";
    const std::string fileName = MakeFriendsFileName(pszOwnName, pszServerName);
    std::vector<uint8_t> data;
    if (!ReadWholeFile(fileName, data)) return;
    const std::string text(data.begin(), data.end());
    size_t nAt = 0;
    bool bFirst = true;
    while (nAt < text.size()) {
        size_t nEnd = text.find('\n', nAt);
        // Only a newline is taken off: a last line without one keeps its whole name.
        const size_t nNext = nEnd == std::string::npos ? text.size() : nEnd + 1;
        if (nEnd == std::string::npos) nEnd = text.size();
        // Lines are split first and unmasked afterwards, since Save writes the newlines unmasked.
        const std::string line = Masked(text.substr(nAt, nEnd - nAt));
        nAt = nNext;
        if (bFirst) {
            // The first line must repeat the file's own name. If it differs, nothing is loaded.
            if (line.size() > FRIEND_FIRST_LINE_MAX || line != fileName) return;  // another character's file
            bFirst = false;
            continue;
        }
        // An empty line names nobody; a line too long for a name is skipped whole, never split.
        if (line.empty() || line.size() > FRIEND_NAME_SIZE - 1 || !pOwner) continue;
        // AddFriend turns away repeated names, so a name written twice in the file is listed once.
        pOwner->AddFriend(line.c_str());
    }
}

void FriendList::Save() const
{
    // Uses the names remembered by Load, not those of the current player, so the list returns to
    // the file it came from. The file name goes first because Load demands it there; online states
    // are not stored.
    const std::string fileName = MakeFriendsFileName(m_strOwnName.c_str(), m_strServerName.c_str());
    std::string text = Masked(fileName) + "\n";
    for (const FriendEntry& entry : m_Entries) text += Masked(entry.m_szName) + "\n";
    WriteWholeFile(fileName, text.data(), text.size());
}

CUIFriend::CUIFriend()
{
    g_pUIFriend = this;
}

CUIFriend::~CUIFriend()
{
    if (g_pUIFriend == this) g_pUIFriend = nullptr;
    // A window destroyed before OnCreate has read no list, and saving then would replace the file
    // with an empty one.
    if (m_bLoaded) m_List.Save();
}

void CUIFriend::OnCreate()
{
    CreateFrame(39, LINE_FRIEND_CLOSE, TEXT_BUTTON_STYLE);
    CreateTextButton(m_AddButton, LINE_FRIEND_ADD, 12, 361);
    CreateTextButton(m_WhisperButton, LINE_FRIEND_WHISPER, 120, 361);
    CreateTextButton(m_DeleteButton, LINE_FRIEND_DELETE, 12, 397);
    CreateTextButton(m_CheckButton, LINE_FRIEND_CHECK, 120, 397);
    std::string own;
    // The player's name and the selected server choose the file, so both must be known when the
    // window is created.
    CopyOwnName(own);
    m_List.Load(this, own.c_str(), GetSelectedServerName());
    m_bLoaded = true;
}

// Returns the new number of friends, -1 when the list is full and -2 for a null or known name.
// SocialPickAction picks its message by these values. Fullness is tested first, so a known name on
// a full list gives -1.
int CUIFriend::AddFriend(const char* pszName)
{
    if (!pszName) return -2;
    if (int(m_List.m_Entries.size()) > FRIEND_MAX_HELD) return -1;
    if (FindFriend(pszName)) return -2;
    FriendEntry entry;
    std::memcpy(entry.m_szName, pszName, strnlen(pszName, FRIEND_NAME_SIZE - 1));
    m_List.m_Entries.push_back(entry);
    return int(m_List.m_Entries.size());
}

// The pointer leads into the vector and becomes invalid when an entry is added or removed. Upper
// and lower case count as different.
const char* CUIFriend::FindFriend(const char* pszName) const
{
    if (!pszName) return nullptr;
    for (const FriendEntry& entry : m_List.m_Entries)
        if (std::strncmp(entry.m_szName, pszName, FRIEND_NAME_SIZE) == 0) return entry.m_szName;
    return nullptr;
}

void CUIFriend::ShowOnlineState(int bOnline)
{
    // An answer nobody asked for changes nothing.
    if (!m_szPending[0]) return;
    // Takes the name from m_szPending and not from the list, so the answer is reported even if
    // that friend has been deleted meanwhile.
    UINotice(PARTY_LINE_COLOR, MessageLine(bOnline ? LINE_FRIEND_ONLINE : LINE_FRIEND_OFFLINE), m_szPending);
    for (FriendEntry& entry : m_List.m_Entries)
        if (std::strncmp(entry.m_szName, m_szPending, FRIEND_NAME_SIZE) == 0) entry.m_bOnline = bOnline;
    m_szPending[0] = 0;
    // The waiting time of CheckOnline runs from the answer, not from the question.
    m_dwLastAnswer = g_dwFrameTime;
}

void CUIFriend::Render()
{
    CUIGameWnd::Render();
    CUITextDC dc(true);
    if (!dc.Ok()) return;
    const HDC hDC = dc.Get();
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    SetTextColor(hDC, FRIEND_TEXT_COLOR);
    // Pages count from 0 inside and from 1 on the screen.
    TextOutF(hDC, nLeft + 115, nTop + 330, "%d", m_nPage + 1);
    TextOutF(hDC, nLeft + 20, nTop + 330, MessageLine(LINE_FRIEND_TOTAL), int(m_List.m_Entries.size()));
    const int nCount = int(m_List.m_Entries.size());
    for (int r = 0; r < FRIENDS_PER_PAGE; ++r) {
        const int n = m_nPage * FRIENDS_PER_PAGE + r;
        if (n >= nCount) break;
        const FriendEntry& entry = m_List.m_Entries[size_t(n)];
        const int y = nTop + FRIEND_ROW_Y + FRIEND_ROW_STEP * r;
        if (n == m_nSelected) {
            SetBkMode(hDC, OPAQUE);
            SetBkColor(hDC, FRIEND_HIGHLIGHT);
            // Forty-three blanks with an opaque background paint the highlight bar. The mode goes
            // back to transparent before the name is written over it.
            TextOutF(hDC, nLeft + 30, y, "%43s", "");
            SetBkMode(hDC, TRANSPARENT);
            SetTextColor(hDC, RGB(255, 255, 255));
        } else if (entry.m_bOnline) {
            SetTextColor(hDC, FRIEND_ONLINE_COLOR);
        }
        TextOutF(hDC, nLeft + FRIEND_ROW_X, y, "%s", entry.m_szName);
        // Restores the plain colour, so the next row does not inherit that of a selected or online
        // friend.
        SetTextColor(hDC, FRIEND_TEXT_COLOR);
    }
}

// Names are tested before the page arrows, and a hit ends the search. A click beside them keeps
// the selection, while turning a page drops it because the chosen friend is no longer in view.
void CUIFriend::OnLButtonDown(CUIWnd* /*pSender*/, int x, int y)
{
    const int nLeft = m_rcAbsolute.left, nTop = m_rcAbsolute.top;
    const int nCount = int(m_List.m_Entries.size());
    for (int r = 0; r < FRIENDS_PER_PAGE && m_nPage * FRIENDS_PER_PAGE + r < nCount; ++r) {
        const int nRowTop = nTop + FRIEND_ROW_Y + FRIEND_ROW_STEP * r;
        if (Inside(x, y, nLeft + FRIEND_ROW_X, nRowTop, nLeft + FRIEND_ROW_X + FRIEND_ROW_W, nRowTop + FRIEND_ROW_STEP)) {
            m_nSelected = m_nPage * FRIENDS_PER_PAGE + r;
            return;
        }
    }
    if (Inside(x, y, nLeft + 80, nTop + 320, nLeft + 105, nTop + 350)) {
        if (m_nPage > 0) {
            --m_nPage;
            m_nSelected = -1;
        }
    } else if (Inside(x, y, nLeft + 132, nTop + 320, nLeft + 157, nTop + 350)) {
        // The last page is (nCount - 1) / FRIENDS_PER_PAGE, so a list that exactly fills one page
        // has no second, empty one.
        if (nCount > 0 && m_nPage < (nCount - 1) / FRIENDS_PER_PAGE) {
            ++m_nPage;
            m_nSelected = -1;
        }
    }
}

void CUIFriend::Whisper()
{
    if (m_nSelected < 0 || m_nSelected >= int(m_List.m_Entries.size())) {
        UINotice(PARTY_LINE_COLOR, "%s", MessageLine(LINE_FRIEND_PICK_WHISPER));
        return;
    }
    char szText[UI_TEXT_SIZE];
    std::snprintf(szText, sizeof szText, MessageLine(LINE_FRIEND_WHISPER_COMMAND),
                  m_List.m_Entries[size_t(m_nSelected)].m_szName);
    if (!g_pUIWndMng) return;
    OpenChatInputWith(szText);
    // A composition begun before the click carries over into the opened line.
    if (HIMC hImc = g_pUIWndMng->m_hImc) {
        char szComposition[FRIEND_COMPOSITION_MAX + 1] = {};
        // Returns the length in bytes, or a negative error code; both that and an empty
        // composition are skipped.
        const LONG n = ImmGetCompositionString(hImc, GCS_COMPSTR, szComposition, FRIEND_COMPOSITION_MAX);
        if (n > 0) ImmSetCompositionString(hImc, SCS_SETSTR, szComposition, DWORD(n), nullptr, 0);
    }
}

void CUIFriend::Delete()
{
    const int nCount = int(m_List.m_Entries.size());
    if (m_nSelected < 0 || m_nSelected >= nCount) return;
    // Copied out, because the entry is gone by the time the notice names it.
    const std::string name = m_List.m_Entries[size_t(m_nSelected)].m_szName;
    m_List.m_Entries.erase(m_List.m_Entries.begin() + m_nSelected);
    m_nSelected = -1;
    // The page steps back when the deletion emptied it.
    const int nLastPage = m_List.m_Entries.empty() ? 0 : (int(m_List.m_Entries.size()) - 1) / FRIENDS_PER_PAGE;
    m_nPage = std::min(m_nPage, nLastPage);
    UINotice(PARTY_LINE_COLOR, "%s%s", name.c_str(), MessageLine(LINE_FRIEND_DELETED));
}

void CUIFriend::CheckOnline()
{
    // A name in m_szPending marks a check under way. It stays until ShowOnlineState receives the
    // answer, and until then no other check starts.
    if (m_szPending[0]) {
        UINotice(PARTY_LINE_COLOR, "%s", MessageLine(LINE_FRIEND_CHECK_BUSY));
        return;
    }
    if (m_nSelected < 0 || m_nSelected >= int(m_List.m_Entries.size())) {
        UINotice(PARTY_LINE_COLOR, "%s", MessageLine(LINE_FRIEND_PICK_CHECK));
        return;
    }
    // Unsigned subtraction gives the right span even when the time counter has wrapped around to
    // zero in between.
    const DWORD dwSince = g_dwFrameTime - m_dwLastAnswer;
    if (dwSince < FRIEND_CHECK_INTERVAL) {
        // Shows the time left in seconds: 1500 milliseconds appear as 1.5.
        UINotice(PARTY_LINE_COLOR, MessageLine(LINE_FRIEND_CHECK_WAIT), double(FRIEND_CHECK_INTERVAL - dwSince) * 0.001);
        return;
    }
    const FriendEntry& entry = m_List.m_Entries[size_t(m_nSelected)];
    std::memcpy(m_szPending, entry.m_szName, sizeof m_szPending);
    SendFriendOnlineCheckMsg(m_szPending);
    UINotice(PARTY_LINE_COLOR, MessageLine(LINE_FRIEND_CHECKING), m_szPending);
}

void CUIFriend::OnLButtonUp(CUIWnd* pSender, int /*x*/, int /*y*/)
{
    if (OnFrameButtonUp(pSender)) return;
    // The sender may be the window itself: compare addresses, never cast it to a button.
    if (!pSender || pSender->m_nPressed != 1) return;
    if (pSender == &m_AddButton)
        SetPickMode(PICK_ADD_FRIEND);
    else if (pSender == &m_WhisperButton)
        Whisper();
    else if (pSender == &m_DeleteButton)
        Delete();
    else if (pSender == &m_CheckButton)
        CheckOnline();
}

// --- the world's picks ----------------------------------------------------------------------

int SocialPickAction(int nMode, uint32_t dwTarget, const char* pszTargetName)
{
    // The result tells the caller what became of the click: DONE means it is used up, ATTACK that
    // it should count as an attack, NONE that the mode is not one of these. The mouse mode itself
    // is not changed here.
    switch (nMode) {
    case PICK_ADD_FRIEND: {
        if (!g_pUIFriend) return SOCIAL_PICK_DONE;
        const int n = g_pUIFriend->AddFriend(pszTargetName);
        if (n == -1)
            UINotice(PICK_COLOR_LINE_OK, "%s", MessageLine(76));
        else
            UINotice(PICK_COLOR_LINE_OK, MessageLine(n == -2 ? 77 : 78), pszTargetName ? pszTargetName : "");
        return SOCIAL_PICK_DONE;
    }
    case PICK_TRADE: {
        const bool bDead = g_pMyPlayer && g_pMyPlayer->IsDead();
        // A busy or dead player's click is used up silently; in the invite mode below, a busy
        // player's click goes on as an attack instead.
        if (!g_pUIWndMng || !g_pUITrade || !g_pUIWndMng->IsIdle() || bDead) return SOCIAL_PICK_DONE;
        if (g_pUITrade->m_dwPartnerId) {
            // A trade that already has a partner is reported, and no second request goes out.
            UINotice(PICK_COLOR_LINE_OK, MessageLine(75), pszTargetName ? pszTargetName : "");
        } else if (SendTradeRequestMsg(dwTarget)) {
            char szLine[UI_TEXT_SIZE];
            std::snprintf(szLine, sizeof szLine, MessageLine(74), pszTargetName ? pszTargetName : "");
            // Shown only when the request was really sent, both as a line and as a system message.
            g_pUIWndMng->m_SysChat.AddLine(szLine, PICK_SENT_COLOR);
            g_pUIWndMng->m_SysChat.AddSystemMessage(szLine, RGB(255, 255, 255));
        }
        return SOCIAL_PICK_DONE;
    }
    case PICK_PARTY_INVITE: {
        // While a window keeps the player busy the click is an attack click.
        if (!g_pUIWndMng || !g_pUIParty || !g_pUIWndMng->IsIdle()) return SOCIAL_PICK_ATTACK;
        const CUIParty& party = *g_pUIParty;
        // A player without a party may invite too; only a member who is not the leader is turned
        // away. The full party is checked next, and the sent notice appears only if the message
        // went out.
        if (party.m_bInParty && !party.m_bLeader)
            UINotice(PICK_COLOR_LINE_OK, "%s", MessageLine(79));
        else if (party.GetMemberCount() >= PARTY_MAX_MEMBERS)
            UINotice(PICK_COLOR_LINE_OK, "%s", MessageLine(80));
        else if (pszTargetName && SendPartyInviteMsg(pszTargetName))
            UINotice(PICK_SENT_COLOR, MessageLine(81), pszTargetName);
        return SOCIAL_PICK_DONE;
    }
    default: return SOCIAL_PICK_NONE;
    }
}
