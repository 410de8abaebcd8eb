#pragma once
// A scratch working directory for a benchmark's data files: made and entered on construction,
// left and removed on destruction (declare it before whatever reads the files).

#include <filesystem>
#include <string>

#include <unistd.h>

class CBenchScratchDir {
public:
    explicit CBenchScratchDir(const char* pszName)
        : m_dir(std::filesystem::temp_directory_path() / (std::string(pszName) + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
    }
    ~CBenchScratchDir()
    {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    CBenchScratchDir(const CBenchScratchDir&) = delete;
    CBenchScratchDir& operator=(const CBenchScratchDir&) = delete;

private:
    std::filesystem::path m_dir;
};
