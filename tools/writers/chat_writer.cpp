/*
 * Turns UTF-8 line lists into code page 949 text files. The sample lists go through
 * WriteCp949Lines, which joins them and passes the bytes to WriteTextFile.
 */
#include "tools/writers/chat_writer.h"

#include "platform/cp949.h"
#include "tools/writers/textfile.h"

#include <filesystem>

namespace chatfile {

std::string JoinCrLf(const std::vector<std::string>& utf8Lines)
{
    std::string text;
    // An empty line still yields its CR-LF, while an empty list yields an empty string.
    for (const std::string& line : utf8Lines) text += Cp949(line) + "\r\n";
    return text;
}

bool WriteCp949Lines(const std::string& path, const std::vector<std::string>& utf8Lines)
{
    return WriteTextFile(path, JoinCrLf(utf8Lines));
}

std::vector<std::string> SampleCurseLines()
{
    return {
        "$ the word list of the chat filter",
        "; word<TAB>replacement",
        "바보\t친구",
        "멍청이\t천재",
        "stupid\tsmart",
        "idiot\tfriend",
        "darn\t",
    };
}

std::vector<std::string> SampleHelpTipLines()
{
    return {
        "Help tips of the chat window",
        "<BEGINNER>",
        "Enter를 누르면 채팅을 시작합니다.",
        "C 키로 채팅창을 숨기거나 다시 보입니다.",
        "R 키를 누르면 마지막 귓속말에 답장합니다.",
        "</BEGINNER>",
        "between the sections",
        "<EXPERT>",
        "/파티 뒤에 말을 쓰면 파티에게만 들립니다.",
        "F11 키로 채팅 내용을 저장합니다.",
        "</EXPERT>",
    };
}

bool WriteSampleChatFiles(const std::string& dir)
{
    const std::string ui = dir + "/UI/";
    // Passing ec keeps create_directories from throwing when the folder cannot be made.
    std::error_code ec;
    std::filesystem::create_directories(ui, ec);
    // The && stops at the first failure, so the tips are not attempted when the word list fails.
    return WriteCp949Lines(ui + "Curse.txt", SampleCurseLines()) &&
           WriteCp949Lines(ui + "hlp_tip.dat", SampleHelpTipLines());
}

}  // namespace chatfile
