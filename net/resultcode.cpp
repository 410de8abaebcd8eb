// TSMSG_RESULT_CODE: the server's generic result, shown as a chat line ending in its code.

#include "net/msgcatalogue.h"
#include "net/nethost.h"
#include "net/payloadreader.h"
#include "net/resultcode.h"
#include "platform/cp949.h"
#include "shell/core/log.h"
#include "shell/config/messagetable.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// A row pairs a code with its text; a text without the placeholder would be shown as it stands,
// since the code is put in by search and not by a format call.
struct ResultText {
    WORD wCode;
    const char* pszText;  // "%d" stands for the code
};

// The search runs from the front, so a duplicate code would hide the later row, while the order of
// rows has no effect. Gaps such as 523 or 535 to 539 have no text and show nothing.
const ResultText s_aResultTexts[] = {
    {201, "리더의 소지금이 부족하여 길드생성에 실패하였습니다. (Code : %d)"},
    {202, "다음 랭크 길드 기부금 한도를 초과하였습니다. (Code : %d)"},
    {500, "길드 발기인 정보에 문제가 있어 길드생성에 실패하였습니다. (Code : %d)"},
    {501, "길드 마크가 중복되어 길드생성에 실패하였습니다. (Code : %d)"},
    {502, "리더의 레벨이 45이상이 아니어서 길드생성에 실패하였습니다. (Code : %d)"},
    {503, "동일 이름의 길드가 존재하여 길드생성에 실패하였습니다. (Code : %d)"},
    {504, "길드 마스터만이 길드를 파괴할 수 있습니다. (Code : %d)"},
    {505, "다른 길드원이 존재하여 길드를 파괴할 수 없습니다. (Code : %d)"},
    {506, "탈퇴를 원하는 길드정보가 없습니다. (Code : %d)"},
    {507, "길드 마스터는 탈퇴할 수 없습니다. (Code : %d)"},
    {508, "추방하려는 길드정보가 없습니다. (Code : %d)"},
    {509, "길드원을 추방할 권한이 없습니다. (Code : %d)"},
    {510, "추방할 유저가 길드원이 아닙니다. (Code : %d)"},
    {511, "추방할 유저보다 높은 권한을 가져야 합니다. (Code : %d)"},
    {512, "해당 길드가 존재하지 않습니다. (Code : %d)"},
    {513, "해당 길드원 정보가 존재하지 않습니다. (Code : %d)"},
    {514, "길드 공지 수정은 길드 마스터만 할 수 있습니다. (Code : %d)"},
    {515, "공지 업데이트 항목 선정이 필요합니다. (Code : %d)"},
    {516, "해당 길드가 존재하지 않습니다. (Code : %d)"},
    {517, "업데이트 항목 선정이 필요합니다. (Code : %d)"},
    {518, "해당 길드의 정보가 없습니다. (Code :%d)"},
    {519, "가입권한을 가진 길드원의 정보가 없습니다. (Code : %d)"},
    {520, "가입권한이 없는 유저가 가입을 시도합니다. (Code : %d)"},
    {521, "길드인원이 최대인원에 도달했습니다. (Code : %d)"},
    {522, "한 계정상의 각각의 캐릭터는 같은 길드에 가입할 수 없습니다. (Code : %d)"},
    {524, "탈퇴할 길드원 정보가 없습니다. (Code : %d)"},
    {525, "추방 요청인의 길드정보가 없습니다. (Code : %d)"},
    {526, "이미 다른 길드에 가입되어 있습니다. (Code : %d)"},
    {527, "해당 길드의 정보가 없습니다. (Code : %d)"},
    {528, "해당 길드 가입원이 아닙니다. (Code : %d)"},
    {529, "길드원 계급 변경 권한이 없습니다. (Code : %d)"},
    {530, "임시 길드는 길드원 계급 변경을 할 수 없습니다. (Code : %d)"},
    {531, "길드 랭크 정보 확인 요망. (Code : %d)"},
    {532, "레벨업 신청인의 길드 계급보다 더 높은 계급으로 변경할 수 없습니다. (Code : %d)"},
    {533, "변경을 원하는 계급 정보가 없습니다. (Code : %d)"},
    {534, "변경을 원하는 계급이 최대 정원에 도달하였습니다. (Code : %d)"},
    {540, "해당 길드의 정보가 없습니다. (Code : %d)"},
    {541, "길드 레벨 신청인의 정보가 존재 하지 않습니다. (Code : %d)"},
    {542, "길드 레벨 업 신청은 길드 마스터만 할 수 있습니다. (Code : %d)"},
    {543, "길드 레벨 업을 할 수 있는 길드 랭크가 아닙니다. (Code : %d)"},
    {544, "길드 레벨 업 요건을 만족하지 않습니다. (Code : %d)"},
    {545, "임시 길드는 레벨업을 길드 생성후 일주일 후에 할 수 있습니다. (Code : %d)"},
};

constexpr COLORREF RESULT_COLOR = 0x0101FF;
constexpr int RESULT_NAME_LINE = 325;

// These are the codes whose text reports a failed guild creation. 202 and 504 upwards concern
// other guild actions and stay out.
bool IsGuildFoundationCode(WORD wCode) { return wCode == 201 || (wCode >= 500 && wCode <= 503); }

}  // namespace

std::string FormatResultCode(WORD wCode)
{
    const auto it = std::find_if(std::begin(s_aResultTexts), std::end(s_aResultTexts),
                                 [wCode](const ResultText& r) { return r.wCode == wCode; });
    if (it == std::end(s_aResultTexts)) return {};
    std::string text = it->pszText;
    // Only the first "%d" is replaced, and the 2 is its length: 502 ends in "(Code : 502)". The
    // text is converted after this step, so the search runs on the table's own bytes.
    const size_t nAt = text.find("%d");
    if (nAt != std::string::npos) text.replace(nAt, 2, std::to_string(wCode));
    return Cp949(text);
}

void Receive_TS_ResultCode(const BYTE* pPayload, int nLength)
{
    CPayloadReader reader(pPayload, nLength);
    const WORD wCode = reader.U16At(8);
    // The value read at offset 8 means nothing until this check passes, so no branch on the code
    // may move above it.
    if (!reader.Ok()) {
        WriteLog(nullptr, 1, "TSMSG_RESULT_CODE: message too short, ignored\n");
        return;
    }
    INetHost* pHost = GetNetHost();
    // Code 1 has no row in the table; without this branch it would come back as an empty text and
    // be dropped below.
    if (wCode == 1) {
        pHost->AddChatNotice(MessageLine(RESULT_NAME_LINE), RESULT_COLOR);
        return;
    }
    const std::string text = FormatResultCode(wCode);
    if (text.empty()) return;
    pHost->AddChatNotice(text.c_str(), RESULT_COLOR);
    // The five creation failures go to the host a second time, in addition to the chat line and
    // with the same converted text.
    if (IsGuildFoundationCode(wCode)) pHost->SetGuildFoundationResult(text.c_str());
}
