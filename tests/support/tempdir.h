#pragma once
// A fresh directory under the system temp folder for one test's fixtures, removed with its contents
// afterwards. With bEnter the test runs inside it (game paths are relative to the working
// directory) and the previous working directory comes back at the end.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CTempDir {
public:
    explicit CTempDir(bool bEnter = false)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quelmar-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) m_path = tmpl;
        if (bEnter && !m_path.empty()) {
            m_oldCwd = std::filesystem::current_path();
            std::filesystem::current_path(m_path);
        }
    }
    ~CTempDir()
    {
        std::error_code ec;
        if (!m_oldCwd.empty()) std::filesystem::current_path(m_oldCwd, ec);
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

private:
    std::string m_path;
    std::filesystem::path m_oldCwd;
};
