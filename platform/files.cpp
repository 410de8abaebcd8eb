/*
 * Turns game paths of any case into real paths and does the file work on them. The calls that take
 * a path go through ResolvePath, where one shared CPathCache matches each component against
 * directory listings held in memory, reading a directory only when the held listing has no answer.
 * Creating a file or directory adds its name to a held listing, while deleting a file drops them
 * all. A mutex guards the listings; opening, reading and writing happen outside it.
 */
#include "platform/files.h"

#include "platform/cp949.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

struct DirListing {
    // folded name -> the real names that fold to it, sorted so the pick is stable
    std::unordered_map<std::string, std::vector<std::string>> m_names;

    void Add(const std::string& name)
    {
        auto& v = m_names[FoldAsciiCase(name)];
        auto it = std::lower_bound(v.begin(), v.end(), name);
        // Keeps the names sorted and free of duplicates, which Find's binary search relies on;
        // Note may pass a name that is already listed.
        if (it == v.end() || *it != name) v.insert(it, name);
    }
    // The exact name when present, otherwise the first case-insensitive match; empty when none.
    std::string Find(const std::string& name) const
    {
        auto it = m_names.find(FoldAsciiCase(name));
        if (it == m_names.end()) return {};
        const auto& v = it->second;
        // With "A.dat" and "a.DAT" on disk, a request for "a.DAT" gets itself, while "a.dat"
        // matches neither exactly and gets "A.dat", because 'A' sorts before 'a'.
        if (std::binary_search(v.begin(), v.end(), name)) return name;
        return v.front();
    }
};

class CPathCache {
public:
    std::string Resolve(const std::string& gamePath)
    {
        std::string path = Normalise(gamePath);
        if (path.empty()) return path;
        bool bAllCached = true;
        std::string result = ResolveOnce(path, false, bAllCached);
        // A name found only in the cache may have gone (replaced by one of another case, say):
        // when it is not there any more, resolve again from fresh listings.
        struct stat st {};
        // lstat looks at the name itself, so a link whose target is gone still counts as found and
        // does not force a second pass.
        if (bAllCached && lstat(result.c_str(), &st) != 0) result = ResolveOnce(path, true, bAllCached);
        return result;
    }

    // bAllCached comes back true when every component was found in a cached listing.
    std::string ResolveOnce(const std::string& path, bool bFresh, bool& bAllCached)
    {
        // path must not be empty, as its first and last characters are read without a check.
        bool bAbsolute = path[0] == '/';
        // result stays relative for a relative path, since it is what the caller gets. base only
        // makes the directory absolute for the cache key, so a changed working directory leads to
        // other listings.
        std::string base = bAbsolute ? "/" : CurrentDir();
        std::string result = bAbsolute ? "/" : "";
        bAllCached = true;

        std::lock_guard<std::mutex> lock(m_mutex);
        bool bExisting = true;  // once a component is missing, nothing below it can exist
        size_t pos = bAbsolute ? 1 : 0;
        // With Data/Heal.dat on disk, "data/HEAL.DAT" first finds "Data" in the working directory,
        // then finds "Heal.dat" in the listing of Data, and ends as "Data/Heal.dat".
        while (pos <= path.size()) {
            size_t end = path.find('/', pos);
            if (end == std::string::npos) end = path.size();
            std::string comp = path.substr(pos, end - pos);
            bool bLast = end == path.size();
            pos = end + 1;
            if (comp.empty()) {
                if (bLast) break;
                continue;
            }

            std::string real = comp;
            // ReadDir leaves "." and ".." out of the listings, so looking them up would wrongly
            // report them as missing.
            if (bExisting && comp != "." && comp != "..") {
                real = Lookup(Join(base, result), comp, bFresh, bAllCached);
                if (real.empty()) {
                    real = comp;
                    bExisting = false;
                    bAllCached = false;
                }
            }
            if (!result.empty() && result.back() != '/') result += '/';
            result += real;
            if (bLast) break;
        }
        if (path.back() == '/' && !result.empty() && result.back() != '/') result += '/';
        return result;
    }

    // Records a name just made through this layer, so the next lookup needs no re-read.
    void Note(const std::string& realPath)
    {
        // "Data/x.dat" splits into "Data" and "x.dat", and "/x.dat" into "/" and "x.dat". A bare
        // "x.dat" has an empty directory, which Join turns into the working directory.
        size_t slash = realPath.find_last_of('/');
        std::string dir = slash == std::string::npos ? "" : slash == 0 ? "/" : realPath.substr(0, slash);
        std::string name = slash == std::string::npos ? realPath : realPath.substr(slash + 1);
        if (name.empty()) return;
        // The key must be put together the way ResolveOnce does it, or the held listing would not
        // be found.
        std::string key = Join(realPath[0] == '/' ? "/" : CurrentDir(), dir);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_dirs.find(key);
        // A directory that has not been read yet gets no listing here; Lookup reads it in full
        // when it is needed.
        if (it != m_dirs.end()) it->second.Add(name);
    }

    void Flush()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dirs.clear();
    }

private:
    static std::string Normalise(const std::string& gamePath)
    {
        std::string path(gamePath);
        std::replace(path.begin(), path.end(), '\\', '/');
        while (path.size() >= 2 && path[0] == '.' && path[1] == '/') {
            // All slashes after the dot go, not just one: ".//a" has to become "a", because "/a"
            // would be an absolute path.
            size_t i = 1;
            while (i < path.size() && path[i] == '/') ++i;
            path.erase(0, i);
        }
        return path;
    }

    static std::string CurrentDir()
    {
        std::string dir(256, '\0');
        // ERANGE means the buffer is too small, so it doubles from 256 until the path fits; any
        // other failure falls back to ".".
        while (!getcwd(dir.data(), dir.size())) {
            if (errno != ERANGE) return ".";
            dir.resize(dir.size() * 2);
        }
        dir.resize(dir.find('\0'));
        return dir;
    }

    static std::string Join(const std::string& base, const std::string& rel)
    {
        if (rel.empty()) return base;
        if (rel[0] == '/') return rel;
        if (base.empty() || base.back() == '/') return base + rel;
        return base + '/' + rel;
    }

    static bool ReadDir(const std::string& dir, DirListing& listing)
    {
        std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
        if (!d) return false;
        while (dirent* e = readdir(d.get())) {
            std::string name(e->d_name);
            if (name != "." && name != "..") listing.Add(name);
        }
        return true;
    }

    // Caller holds m_mutex. bFromCache is cleared when the directory had to be read.
    std::string Lookup(const std::string& dir, const std::string& comp, bool bFresh, bool& bFromCache)
    {
        auto it = m_dirs.find(dir);
        if (it != m_dirs.end() && !bFresh) {
            std::string real = it->second.Find(comp);
            if (!real.empty()) return real;
        }
        // A miss (or no listing yet): read the directory afresh.
        bFromCache = false;
        DirListing listing;
        if (!ReadDir(dir, listing)) {
            // The directory can no longer be read, so its old listing goes too. The iterator still
            // holds, as m_dirs has not changed since the find.
            if (it != m_dirs.end()) m_dirs.erase(it);
            return {};
        }
        std::string real = listing.Find(comp);
        m_dirs[dir] = std::move(listing);
        return real;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, DirListing> m_dirs;  // keyed by absolute directory path
};

CPathCache& PathCache()
{
    static CPathCache cache;
    return cache;
}

bool IsCreatingMode(const char* mode)
{
    // Modes starting with 'r', "r+" included, open only existing files, so they add no name to a
    // listing.
    return mode && (mode[0] == 'w' || mode[0] == 'a');
}

bool WriteFileMode(const std::string& gamePath, const void* data, size_t size, const char* mode)
{
    FILE* f = OpenGameFile(gamePath, mode);
    if (!f) return false;
    // With size 0 nothing is written and data may be null; opening has already created or
    // truncated the file as the mode asks.
    bool bOk = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Buffered bytes may reach the file only at fclose, so a failure there is a failed write.
    if (std::fclose(f) != 0) bOk = false;
    return bOk;
}

}  // namespace

std::string ResolvePath(const std::string& gamePath)
{
    return PathCache().Resolve(gamePath);
}

bool FileExists(const std::string& gamePath)
{
    std::string path = ResolvePath(gamePath);
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

FILE* OpenGameFile(const std::string& gamePath, const char* mode)
{
    if (!mode) return nullptr;
    std::string path = ResolvePath(gamePath);
    if (path.empty()) return nullptr;
    FILE* f = std::fopen(path.c_str(), mode);
    if (f && IsCreatingMode(mode)) PathCache().Note(path);
    return f;
}

std::vector<std::string> SplitFileLines(const std::vector<uint8_t>& data)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (nStart < data.size()) {
        size_t nEnd = nStart;
        while (nEnd < data.size() && data[nEnd] != '\n') ++nEnd;
        std::string line(reinterpret_cast<const char*>(data.data()) + nStart, nEnd - nStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        nStart = nEnd + 1;
    }
    return lines;
}

bool ReadWholeFile(const std::string& gamePath, std::vector<uint8_t>& out)
{
    out.clear();
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, std::fclose);
    struct stat st {};
    // fopen can succeed on a directory in read mode, so anything but a regular file is refused
    // here.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The size is a hint only: the file may change while it is read.
    out.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
    if (std::ferror(f)) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& gamePath, const void* data, size_t size)
{
    return WriteFileMode(gamePath, data, size, "wb");
}

bool AppendToFile(const std::string& gamePath, const void* data, size_t size)
{
    return WriteFileMode(gamePath, data, size, "ab");
}

bool DeleteGameFile(const std::string& gamePath)
{
    const std::string path = ResolvePath(gamePath);
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const bool bDeleted = unlink(path.c_str()) == 0;
    // A listing has no way to take out a single name, so all of them are dropped.
    FlushPathCache();
    return bDeleted;
}

bool CreateGameDirectory(const std::string& gamePath)
{
    // Trailing slashes are trimmed next, because Note takes the name after the last slash and
    // would find none in "Data/new/".
    std::string path = ResolvePath(gamePath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    if (mkdir(path.c_str(), 0755) == 0) {
        PathCache().Note(path);
        return true;
    }
    struct stat st {};
    // errno still belongs to mkdir here; it has to be tested before stat, which may overwrite it.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FlushPathCache()
{
    PathCache().Flush();
}
