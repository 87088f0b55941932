#include "services/assoc.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/fileio/read.h"
#include "resources/desktop_icons.h"
#include "services/files.h"
#include "services/options.h"
#include "services/registry.h"

extern char** environ;

namespace {

struct FileAssoc {
    bool OptionsData::*flag;
    const char* ext;
    const char* progId;
    const char* description;
    int32_t icon;
    const char* mime;
    int64_t magic;  // the first 4 bytes as a little-endian number; -1: none (told by the extension)
};

const FileAssoc kAssocs[] = {
    {&OptionsData::AssocPKG, "pkg", "PKGFile", "PKG Архив (ТЛ)", 1, "application/x-driftwatch-pkg", -1},
    {&OptionsData::AssocGI, "gi", "GIFile", "Графическое изображение (ТЛ)", 2, "image/x-driftwatch-gi", 0x6967},
    {&OptionsData::AssocGAI, "gai", "GAIFile", "Графическое изображение (ТЛ)", 3, "image/x-driftwatch-gai", 0x696167},
    {&OptionsData::AssocHAI, "hai", "HAIFile", "Анимация кораблей (ТЛ)", 4, "image/x-driftwatch-hai", 0x4210420},
    {&OptionsData::AssocAFT, "aft", "AFTFile", "Растровый шрифт (ТЛ)", 5, "font/x-driftwatch-aft", 0x746661},
};

const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";
const std::string kDesktopId = "tarnwick.desktop";
const std::string kDefaults = "[Default Applications]";

enum Changes { kMimeChanged = 1, kEntryChanged = 2 };

const FileAssoc* FindAssoc(const std::string& ext)
{
    for (const FileAssoc& a : kAssocs)
        if (ext == a.ext)
            return &a;
    return nullptr;
}

std::string CommandValue(const std::string& program) { return "\"" + program + "\" %1"; }

// Empty for a missing file; nothing when the file is there but cannot be read (no read
// permission, a pipe): such a file is the user's, and we never replace it.
std::optional<std::string> ReadFileText(const std::string& path)
{
    ByteBuf buf;
    const int err = FileIO_Read(path, buf);
    if (err == ENOENT || err == ENOTDIR)
        return std::string();
    if (err != 0)
        return std::nullopt;
    return std::string(buf.begin(), buf.end());
}

// True when the file changed. A link (a managed dotfile) is written through to its target.
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    const std::optional<std::string> old = ReadFileText(path);
    if (!old || *old == text)
        return false;
    char resolved[PATH_MAX];
    const std::string target = ::realpath(path.c_str(), resolved) ? resolved : path;
    return MakeDir(GetPath(target)) && File_SaveBuf(target, ByteBuf(text.begin(), text.end()));
}

bool RemoveFile(const std::string& path) { return FileExists(path) && File_Delete(path); }

// Our definition file goes; one we cannot read may not be ours and stays.
bool RemoveOurs(const std::string& path) { return ReadFileText(path) && RemoveFile(path); }

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> SplitList(const std::string& value)
{
    std::vector<std::string> items;
    for (size_t start = 0; start <= value.size();) {
        size_t semi = value.find(';', start);
        std::string item = Trim(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (!item.empty())
            items.push_back(item);
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return items;
}

std::string XmlEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string MimeXml(const FileAssoc& a, const std::string& description)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                      "  <mime-type type=\"" + std::string(a.mime) + "\">\n"
                      "    <comment>" + XmlEscape(description) + "</comment>\n"
                      "    <icon name=\"tarnwick-" + a.ext + "\"/>\n"
                      // Globs match without regard to case; the weight puts ours ahead of
                      // another type of the same extension (*.pkg).
                      "    <glob pattern=\"*." + a.ext + "\" weight=\"60\"/>\n";
    if (a.magic >= 0) {
        char value[24];
        std::snprintf(value, sizeof value, "0x%llx", static_cast<unsigned long long>(a.magic));
        xml += "    <magic>\n"
               "      <match type=\"little32\" offset=\"0\" value=\"" + std::string(value) + "\"/>\n"
               "    </magic>\n";
    }
    return xml + "  </mime-type>\n</mime-info>\n";
}

// The program as the Exec key's first argument: quoted, so no path can change the command,
// with the quoting's own escapes, "%%" for "%", then the escapes of a desktop entry value.
std::string ExecValue(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c == '%' ? "%%" : std::string(1, c);
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    return value + " %f";
}

// Our types listed on the entry's MimeType line, in table order.
std::vector<const FileAssoc*> EntryTypes(const std::string& entry)
{
    std::vector<std::string> listed;
    size_t pos = entry.find("\nMimeType=");
    if (pos != std::string::npos) {
        pos += 10;
        listed = SplitList(entry.substr(pos, entry.find('\n', pos) - pos));
    }
    std::vector<const FileAssoc*> types;
    for (const FileAssoc& a : kAssocs)
        for (const std::string& m : listed)
            if (m == a.mime) {
                types.push_back(&a);
                break;
            }
    return types;
}

std::string DesktopEntry(const std::string& program, const std::vector<const FileAssoc*>& types)
{
    std::string mimes;
    for (const FileAssoc* a : types)
        mimes += std::string(a->mime) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=QV Tarnwick\n"
           "Exec=" + ExecValue(program) + "\n"
           "Icon=tarnwick\n"
           "NoDisplay=true\n"
           "MimeType=" + mimes + "\n";
}

// The type's line in the [Default Applications] group of mimeapps.list.
struct Defaults {
    std::vector<std::string> lines;
    size_t insertAt = std::string::npos;  // after the group's last line; npos: no such group
    size_t line = std::string::npos;      // the type's line; npos: none
    std::vector<std::string> apps;        // its desktop ids, the default first
};

Defaults FindDefaults(const std::string& text, const std::string& mime)
{
    Defaults d;
    for (size_t start = 0; start < text.size();) {
        size_t nl = text.find('\n', start);
        d.lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        start = nl == std::string::npos ? text.size() : nl + 1;
    }
    bool inGroup = false, seen = false;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const std::string t = Trim(d.lines[i]);
        if (t.starts_with('[')) {
            inGroup = !seen && t == kDefaults;
            seen = seen || inGroup;
            if (inGroup)
                d.insertAt = i + 1;
            continue;
        }
        if (!inGroup || t.empty())
            continue;
        d.insertAt = i + 1;
        size_t eq = t.find('=');
        if (d.line == std::string::npos && eq != std::string::npos && Trim(t.substr(0, eq)) == mime) {
            d.line = i;
            d.apps = SplitList(t.substr(eq + 1));
        }
    }
    return d;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// mimeapps.list with our program first among the type's default applications (add), or
// taken away when it is the default (remove); the rest of the file as it was.
std::string EditDefaults(const std::string& text, const std::string& mime, bool add)
{
    Defaults d = FindDefaults(text, mime);
    std::vector<std::string> apps;
    if (add)
        apps.push_back(kDesktopId);
    else if (d.apps.empty() || d.apps[0] != kDesktopId)
        return text;
    for (const std::string& app : d.apps)
        if (app != kDesktopId)
            apps.push_back(app);
    std::string line = mime + "=";
    for (const std::string& app : apps)
        line += app + ";";
    if (d.line != std::string::npos) {
        if (apps.empty())
            d.lines.erase(d.lines.begin() + static_cast<ptrdiff_t>(d.line));
        else
            d.lines[d.line] = line;
    } else if (d.insertAt != std::string::npos) {
        d.lines.insert(d.lines.begin() + static_cast<ptrdiff_t>(d.insertAt), line);
    } else {
        if (!d.lines.empty() && !Trim(d.lines.back()).empty())
            d.lines.push_back("");
        d.lines.push_back(kDefaults);
        d.lines.push_back(line);
    }
    return JoinLines(d.lines);
}

struct DesktopFiles {
    std::string mimeDir, appsDir, entry, mimeApps;
    bool ok = false;

    DesktopFiles()
    {
        const std::string data = Xdg_DataHome(), config = Xdg_ConfigHome();
        ok = !data.empty() && !config.empty();
        mimeDir = data + "/mime";
        appsDir = data + "/applications";
        entry = appsDir + "/" + kDesktopId;
        mimeApps = config + "/mimeapps.list";
    }
    std::string MimeFile(const FileAssoc& a) const { return mimeDir + "/packages/tarnwick-" + a.ext + ".xml"; }
};

int RegisterDesktop(const FileAssoc& a, const std::string& description, const std::string& program)
{
    DesktopFiles f;
    if (!f.ok)
        return 0;
    int changes = WriteIfChanged(f.MimeFile(a), MimeXml(a, description)) ? kMimeChanged : 0;
    if (const std::optional<std::string> entry = ReadFileText(f.entry)) {
        std::vector<const FileAssoc*> types = EntryTypes(*entry);
        if (std::find(types.begin(), types.end(), &a) == types.end()) {
            types.push_back(&a);
            std::sort(types.begin(), types.end());  // table order
        }
        if (WriteIfChanged(f.entry, DesktopEntry(program, types)))
            changes |= kEntryChanged;
    }
    if (const std::optional<std::string> apps = ReadFileText(f.mimeApps))
        WriteIfChanged(f.mimeApps, EditDefaults(*apps, a.mime, true));
    return changes;
}

int UnregisterDesktop(const FileAssoc& a, const std::string& program)
{
    DesktopFiles f;
    if (!f.ok)
        return 0;
    int changes = 0;
    // Without the defaults we cannot tell whether another program took the type over.
    if (const std::optional<std::string> apps = ReadFileText(f.mimeApps)) {
        const std::vector<std::string> defaults = FindDefaults(*apps, a.mime).apps;
        // A type whose default another program took over keeps its definition.
        if (defaults.empty() || defaults[0] == kDesktopId) {
            WriteIfChanged(f.mimeApps, EditDefaults(*apps, a.mime, false));
            if (RemoveOurs(f.MimeFile(a)))
                changes |= kMimeChanged;
        }
    }
    // The entry is ours while it is what we write: our program, not edited.
    const std::string entry = ReadFileText(f.entry).value_or("");
    std::vector<const FileAssoc*> types = EntryTypes(entry);
    if (entry.empty() || entry != DesktopEntry(program, types))
        return changes;
    std::erase(types, &a);
    if (types.empty() ? RemoveFile(f.entry) : WriteIfChanged(f.entry, DesktopEntry(program, types)))
        changes |= kEntryChanged;
    return changes;
}

// Runs a tool of the desktop by its argument list, when it is installed; silent.
void RunTool(const char* tool, const std::string& dir)
{
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return;
    for (int fd = 0; fd < 3; ++fd)
        ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(tool), const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid;
    if (::posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::posix_spawn_file_actions_destroy(&actions);
}

// The icons of the user's icon theme are there while something names them: a type's icon
// while the installed MIME definition does, the program's icon while the desktop entry
// does. Only our own files are removed.
void UpdateIcon(const std::string& name, bool wanted)
{
    const std::string theme = Xdg_DataHome() + "/icons/hicolor/";
    for (const DesktopIcon& icon : DesktopIcons()) {
        if (name != icon.name)
            continue;
        const std::string size = std::to_string(icon.size);
        const std::string path = theme + size + "x" + size + "/" + icon.context + "/" + icon.name + ".png";
        const std::string bytes(reinterpret_cast<const char*>(icon.png), icon.bytes);
        if (wanted)
            WriteIfChanged(path, bytes);
        else if (ReadFileText(path) == bytes)
            RemoveFile(path);
    }
}

void UpdateIcons()
{
    DesktopFiles f;
    if (!f.ok)
        return;
    for (const FileAssoc& a : kAssocs) {
        const std::string name = "tarnwick-" + std::string(a.ext);
        UpdateIcon(name, ReadFileText(f.MimeFile(a)).value_or("").find("<icon name=\"" + name + "\"/>") != std::string::npos);
    }
    UpdateIcon("tarnwick", ReadFileText(f.entry).value_or("").find("\nIcon=tarnwick\n") != std::string::npos);
}

void UpdateDesktop(int changes)
{
    UpdateIcons();
    DesktopFiles f;
    if (changes & kMimeChanged)
        RunTool("update-mime-database", f.mimeDir);
    if (changes & kEntryChanged)
        RunTool("update-desktop-database", f.appsDir);
}

int RegisterOne(const std::string& ext, const std::string& progId, const std::string& description, int32_t iconIndex,
                const std::string& program)
{
    clsRegistryObject reg;
    reg.WriteValue(kClasses + "." + ext, "", progId, RegValueType::String);
    reg.WriteValue(kClasses + progId, "", description, RegValueType::String);
    reg.WriteValue(kClasses + progId + "\\DefaultIcon", "", program + "," + std::to_string(iconIndex),
                   RegValueType::String);
    reg.WriteValue(kClasses + progId + "\\shell\\open\\command\\", "", CommandValue(program), RegValueType::String);
    const FileAssoc* a = FindAssoc(ext);
    return a ? RegisterDesktop(*a, description, program) : 0;
}

// Deletes the key when nothing but its default value is left in it.
void DeleteIfEmpty(clsRegistryObject& reg, const std::string& key)
{
    std::string name, value;
    int32_t type;
    reg.EnumStart(key);
    const int32_t keys = reg.Enum_GetCountKey(), values = reg.Enum_GetCountValue();
    reg.Enum_GetValue(0, name, value, type);
    reg.EnumEnd();
    if (keys == 0 && (values == 0 || (values == 1 && name.empty())))
        reg.DeleteKey(key);
}

int UnregisterOne(const std::string& ext, const std::string& progId, const std::string& program)
{
    clsRegistryObject reg;
    if (reg.Read(kClasses + "." + ext, "") == progId)
        reg.DeleteKey(kClasses + "." + ext);
    // The ProgID key goes level by level from the bottom: a key with subkeys cannot be deleted.
    if (reg.Read(kClasses + progId + "\\shell\\open\\command", "") == CommandValue(program))
        for (const char* sub : {"\\shell\\open\\command", "\\shell\\open", "\\shell", "\\DefaultIcon", ""})
            DeleteIfEmpty(reg, kClasses + progId + sub);
    const FileAssoc* a = FindAssoc(ext);
    return a ? UnregisterDesktop(*a, program) : 0;
}

} // namespace

void Assoc_Apply(const std::string& program)
{
    int changes = 0;
    for (const FileAssoc& a : kAssocs)
        changes |= g_Options.*a.flag ? RegisterOne(a.ext, a.progId, a.description, a.icon, program)
                                     : UnregisterOne(a.ext, a.progId, program);
    UpdateDesktop(changes);
}

void Assoc_Register(const std::string& ext, const std::string& progId, const std::string& description,
                    int32_t iconIndex, const std::string& program)
{
    UpdateDesktop(RegisterOne(ext, progId, description, iconIndex, program));
}

void Assoc_Unregister(const std::string& ext, const std::string& progId, const std::string& program)
{
    UpdateDesktop(UnregisterOne(ext, progId, program));
}
