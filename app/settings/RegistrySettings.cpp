/*
 * Stores named settings values in one text file per key path, parsed and formatted by
 * CSettingsText. Every get reads the whole file through loadFile and looks up one entry in read(),
 * which also decides which stored types may answer a request. Every set builds a Value and goes
 * through write(), which locks and reloads the file, replaces one entry and saves the whole text
 * through saveFile. The wide-string pair converts between UTF-16 and the UTF-8 kept in the file.
 */
#include "app/settings/RegistrySettings.h"

#include "app/settings/FileLock.h"
#include "app/settings/SettingsText.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qm {

// The one shape every typed get and set passes through; only the members that the type uses carry
// meaning.
struct CRegistrySettings::Value {
    Type type = Type::Int;
    std::int32_t integer = 0;
    double real = 0;
    std::string bytes; // String, Binary and Wide
};

namespace {

// Files beyond this size are read only up to it: a settings file is small,
// and junk must not make every read slow.
constexpr std::size_t MaxFileBytes = 1 << 20;

// Every value that can be read from the file (none when it cannot be
// opened).
CSettingsText loadFile(const std::filesystem::path& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return {};
    // One fread fills a buffer of the full limit, which is then cut to the bytes read. A longer
    // file is read only up to 1 MiB.
    std::string text(MaxFileBytes, '\0');
    std::size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(n);
    return CSettingsText(text);
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // write may accept only part of the text. The loop resumes at done, retries after EINTR,
        // and gives up on any other error or a zero-byte write.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// The file a path stands for: the end of its chain of symbolic links, so
// that a rename replaces the file and not the link.
std::filesystem::path realFile(const std::filesystem::path& file)
{
    std::error_code ec;
    std::filesystem::path path = file;
    // At most 40 links are followed, so a loop of links ends. A relative target is resolved
    // against the link's own folder, and a read_symlink error stops the walk at the current path.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, ec); ++hops) {
        std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Replaces the file with the given text: temporary file, sync, rename.
void saveFile(const std::filesystem::path& named, const std::string& text)
{
    const std::filesystem::path file = realFile(named);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits in the target's folder so that rename stays within one file system
    // and replaces the target in one step. mkstemp fills in the six X's.
    std::string temp = file.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return;
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close is called even when writing failed, and a failing close also fails the save.
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is removed, the old file stays as it was, and nothing is
    // reported to the caller.
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return;
    }
    // Syncing the folder makes the rename itself durable.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string fileComponent(std::string_view part)
{
    std::string out;
    for (unsigned char c : part) {
        // A '.' is kept only when it is not the first character, so a component cannot turn into
        // '.', '..' or a name starting with a dot. Every other character becomes %xx in lower-case
        // hex, so '..' becomes '%2e.'.
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == ' ' || (c == '.' && !out.empty());
        if (keep) {
            out += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", unsigned(c));
            out += escaped;
        }
    }
    return out;
}

} // namespace

CRegistrySettings::CRegistrySettings(std::filesystem::path root, std::string_view keyPath)
{
    std::filesystem::path file = std::move(root);
    std::string last;
    std::size_t i = 0;
    // i runs up to the size inclusive, so the last component is taken. Empty parts from doubled or
    // trailing separators are skipped.
    while (i <= keyPath.size()) {
        std::size_t end = keyPath.find_first_of("\\/", i);
        if (end == std::string_view::npos)
            end = keyPath.size();
        std::string_view part = keyPath.substr(i, end - i);
        if (!part.empty()) {
            // A component becomes a folder only once a later one follows, and the last becomes the
            // file name. So software\Brindlewick\Quillmarsh\Settings gives
            // <root>/software/Brindlewick/Quillmarsh/Settings.conf, and an empty key path gives
            // <root>/root.conf.
            if (!last.empty())
                file /= last;
            last = fileComponent(part);
        }
        i = end + 1;
    }
    m_file = file / ((last.empty() ? std::string("root") : last) + ".conf");
}

std::filesystem::path CRegistrySettings::defaultRoot()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::filesystem::path(config) / "quillmarsh";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "quillmarsh";
}

bool CRegistrySettings::read(std::string_view name, Type type, Value& out) const
{
    // The file is read anew on each call, so changes by other processes show at once.
    const CSettingsText text = loadFile(m_file);
    const CSettingsText::Entry* line = text.find(name);
    if (!line)
        return false;
    const Type stored = line->type;
    // Strings, binary values and doubles share one representation in the
    // platform registry; the ones that can be read as each other are.
    bool compatible = stored == type || (type == Type::String && stored == Type::Binary)
        || (type == Type::Binary && stored == Type::String)
        || (type == Type::Double && stored == Type::Binary && line->bytes.size() == 8);
    if (!compatible)
        return false;
    out.type = stored;
    out.integer = line->integer;
    out.real = line->real;
    out.bytes = line->bytes;
    if (type == Type::Double && stored == Type::Binary)
        std::memcpy(&out.real, out.bytes.data(), 8);
    return true;
}

void CRegistrySettings::write(std::string_view name, Value value)
{
    if (name.empty())
        return;
    // Writers in several processes take turns, each reading the file anew
    // under the lock, so that none writes back values older than another's.
    // Without the lock (a file that cannot be locked) the write goes ahead.
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    CFileLock lock;
    lock.lock(m_file.string(), true, std::chrono::seconds(10));
    CSettingsText text = loadFile(m_file);
    if (text.damaged()) {
        // The clean file drops what could not be read; the damaged one is
        // kept beside it for a person to look at.
        std::filesystem::copy_file(
            m_file, m_file.string() + ".damaged", std::filesystem::copy_options::overwrite_existing, ec);
    }
    CSettingsText::Entry entry;
    entry.name = std::string(name);
    entry.type = value.type;
    entry.integer = value.integer;
    entry.real = value.real;
    entry.bytes = std::move(value.bytes);
    // The lock is released only when lock goes out of scope, after saveFile has renamed the new
    // file into place.
    text.set(std::move(entry));
    saveFile(m_file, text.format());
}

bool CRegistrySettings::getInt(std::string_view name, std::int32_t& out)
{
    Value v;
    if (!read(name, Type::Int, v))
        return false;
    out = v.integer;
    return true;
}

bool CRegistrySettings::getDouble(std::string_view name, double& out)
{
    Value v;
    if (!read(name, Type::Double, v))
        return false;
    out = v.real;
    return true;
}

bool CRegistrySettings::getString(std::string_view name, std::string& out)
{
    Value v;
    // A string longer than MaxStringBytes (1023) reads as absent, and out keeps its value.
    if (!read(name, Type::String, v) || v.bytes.size() > MaxStringBytes)
        return false;
    out = std::move(v.bytes);
    return true;
}

bool CRegistrySettings::getBinary(std::string_view name, void* buffer, std::size_t& size)
{
    Value v;
    // On entry size is the buffer's capacity, and on success it is the value's length. When the
    // value is longer, false is returned and neither buffer nor size changes.
    if (!read(name, Type::Binary, v) || v.bytes.size() > size)
        return false;
    if (!v.bytes.empty())
        std::memcpy(buffer, v.bytes.data(), v.bytes.size());
    size = v.bytes.size();
    return true;
}

void CRegistrySettings::setInt(std::string_view name, std::int32_t value)
{
    Value v;
    v.type = Type::Int;
    v.integer = value;
    write(name, std::move(v));
}

void CRegistrySettings::setDouble(std::string_view name, double value)
{
    Value v;
    v.type = Type::Double;
    v.real = value;
    write(name, std::move(v));
}

void CRegistrySettings::setString(std::string_view name, std::string_view value)
{
    Value v;
    v.type = Type::String;
    v.bytes = std::string(value);
    write(name, std::move(v));
}

void CRegistrySettings::setBinary(std::string_view name, const void* data, std::size_t size)
{
    Value v;
    v.type = Type::Binary;
    if (size)
        v.bytes.assign(static_cast<const char*>(data), size);
    write(name, std::move(v));
}

namespace {

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate followed by a low one joins into one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = (unsigned char)text[i];
        // The lead byte gives the count of continuation bytes: 0xxxxxxx has none, 110xxxxx one,
        // 1110xxxx two and 11110xxx three. Anything else gives -1 and yields U+FFFD.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        std::uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text fails here, before any continuation byte is
        // read.
        bool ok = extra == 0 || (extra > 0 && i + std::size_t(extra) < text.size());
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cont = (unsigned char)text[i + std::size_t(k)];
            ok = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        // A bad sequence yields one U+FFFD and advances a single byte, so the next byte is tried
        // as a lead. A good one decodes as in C3 A9, which gives (0x03 << 6) | 0x29 = 0xE9.
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

} // namespace

void CRegistrySettings::setWideString(std::string_view name, std::u16string_view text)
{
    Value v;
    v.type = Type::Wide;
    v.bytes = toUtf8(text);
    write(name, std::move(v));
}

bool CRegistrySettings::getWideString(std::string_view name, std::u16string& out)
{
    Value v;
    if (!read(name, Type::Wide, v))
        return false;
    out = fromUtf8(v.bytes);
    return true;
}

} // namespace qm
