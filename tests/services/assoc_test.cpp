/*
 * Checks how file types are tied to the program and released again, across the registry keys, the
 * MIME definitions, the desktop entry, mimeapps.list and the theme icons. Most tests set flags in
 * g_Options and call Assoc_Apply, which registers the types that are on and removes those that are
 * off; a few call Assoc_Register and Assoc_Unregister directly. The fixture points the data,
 * config and tool paths into a temporary folder, so results are read back as plain files.
 * Throughout, entries that belong to other programs must survive.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "services/assoc.h"
#include "services/files.h"
#include "services/options.h"
#include "services/registry.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Ends in a separator so that key names can be appended directly.
const std::string kClasses = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\";
// The spaces make each test that uses this path depend on correct quoting.
const std::string kProgram = "/opt/Q V Tarnwick/tarnwick";

std::string ReadText(const std::string& path)
{
    ByteBuf buf;
    File_LoadBuf(path, buf);
    return std::string(buf.begin(), buf.end());
}

void WriteText(const std::string& path, const std::string& text)
{
    // A fresh temporary folder has none of the subfolders, so they are made first.
    MakeDir(GetPath(path));
    File_SaveBuf(path, ByteBuf(text.begin(), text.end()));
}

// Every file below the folder with its inode and contents.
std::map<std::string, std::pair<ino_t, std::string>> Snapshot(const std::string& dir)
{
    std::map<std::string, std::pair<ino_t, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        // The inode is kept because a file replaced through a temporary copy and a rename gets a
        // new one even when its text is unchanged. Equal snapshots therefore rule out needless
        // replacement as well as changed contents.
        files[e.path().string()] = {st.st_ino, ReadText(e.path().string())};
    }
    return files;
}

// The order of the members matters. The folder comes first because the environment overrides are
// built from its path, and being destroyed last it outlives them. The registry object is
// constructed after the variables have been redirected, and the options are saved before the
// constructor body resets them to their defaults.
class Assoc : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv data{"XDG_DATA_HOME", dir / "my data"};
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "config"};
    ScopedEnv path{"PATH", dir / "bin"};  // the desktop's tools: none, or the test's own
    OptionsData saved = g_Options;
    clsRegistryObject reg;

    Assoc() { g_Options = OptionsData{}; }
    ~Assoc() override { g_Options = saved; }

    std::string Data(const std::string& name) { return dir / ("my data/" + name); }
    std::string MimeApps() { return dir / "config/mimeapps.list"; }

    // Subkeys of a key, as the class enumerates them.
    std::vector<std::string> SubKeys(const std::string& key)
    {
        std::vector<std::string> names;
        // Counting and reading happen between EnumStart and EnumEnd, and the names are collected
        // before the enumeration is closed.
        reg.EnumStart(key);
        for (int32_t i = 0; i < reg.Enum_GetCountKey(); ++i)
            names.push_back(reg.Enum_GetKey(i));
        reg.EnumEnd();
        return names;
    }

    // A stand-in for a desktop tool that logs the arguments it was run with.
    std::string FakeTool(const std::string& name)
    {
        const std::string log = dir / (name + ".log");
        // Each argument gets a line of its own, so a path split at its space would show as two
        // lines, and appending makes a second run visible. The script works with the narrowed PATH
        // because /bin/sh is given in full and printf is built into the shell.
        WriteText(dir / ("bin/" + name), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log + "'\n");
        ::chmod((dir / ("bin/" + name)).c_str(), 0755);
        return log;
    }
};

} // namespace

TEST_F(Assoc, RegistersGaiAlone)
{
    g_Options.AssocGAI = true;
    Assoc_Apply(kProgram);

    EXPECT_EQ(reg.Read(kClasses + ".gai", ""), "GAIFile");
    EXPECT_EQ(reg.Read(kClasses + "GAIFile", ""), "Графическое изображение (ТЛ)");
    EXPECT_EQ(reg.Read(kClasses + "GAIFile\\DefaultIcon", ""), kProgram + ",3");
    EXPECT_EQ(reg.Read(kClasses + "GAIFile\\shell\\open\\command", ""), "\"" + kProgram + "\" %1");
    // Comparing the whole list shows that the types left off created no keys.
    EXPECT_EQ(SubKeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes"), (std::vector<std::string>{".gai", "GAIFile"}));

    const std::string xml = ReadText(Data("mime/packages/tarnwick-gai.xml"));
    EXPECT_NE(xml.find("<mime-type type=\"image/x-driftwatch-gai\">"), std::string::npos);
    EXPECT_NE(xml.find("<comment>Графическое изображение (ТЛ)</comment>"), std::string::npos);
    // The weight is above the usual 50, so this pattern wins over one of default weight for the
    // same extension.
    EXPECT_NE(xml.find("<glob pattern=\"*.gai\" weight=\"60\"/>"), std::string::npos);
    // The value is read as little-endian, so the file starts with the bytes 67 61 69 00, which are
    // the letters gai and a zero.
    EXPECT_NE(xml.find("<match type=\"little32\" offset=\"0\" value=\"0x696167\"/>"), std::string::npos);
    EXPECT_FALSE(FileExists(Data("mime/packages/tarnwick-gi.xml")));
    EXPECT_EQ(ReadText(Data("applications/tarnwick.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=QV Tarnwick\n"
              "Exec=\"/opt/Q V Tarnwick/tarnwick\" %f\n"
              "Icon=tarnwick\n"
              "NoDisplay=true\n"
              "MimeType=image/x-driftwatch-gai;\n");
    EXPECT_EQ(ReadText(MimeApps()), "[Default Applications]\nimage/x-driftwatch-gai=tarnwick.desktop;\n");

    // Cleared again: everything registering wrote goes, the ProgID key with its subkeys.
    g_Options.AssocGAI = false;
    Assoc_Apply(kProgram);
    EXPECT_TRUE(SubKeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes").empty());
    EXPECT_FALSE(FileExists(Data("mime/packages/tarnwick-gai.xml")));
    EXPECT_FALSE(FileExists(Data("applications/tarnwick.desktop")));
    // Only our line is taken out; the group header that registering wrote stays.
    EXPECT_EQ(ReadText(MimeApps()), "[Default Applications]\n");
}

TEST_F(Assoc, MagicWhereTheTypeHasFirstBytes)
{
    g_Options.AssocPKG = g_Options.AssocGI = g_Options.AssocGAI = g_Options.AssocHAI = g_Options.AssocAFT = true;
    Assoc_Apply(kProgram);
    // A null value marks a type that must have no magic section at all, and the loop checks both
    // directions.
    const std::pair<const char*, const char*> magic[] = {
        {"pkg", nullptr}, {"gi", "0x6967"}, {"gai", "0x696167"}, {"hai", "0x4210420"}, {"aft", "0x746661"}};
    for (auto [ext, value] : magic) {
        const std::string xml = ReadText(Data(std::string("mime/packages/tarnwick-") + ext + ".xml"));
        EXPECT_NE(xml.find(std::string("pattern=\"*.") + ext + "\""), std::string::npos) << ext;
        EXPECT_EQ(xml.find("<magic>") != std::string::npos, value != nullptr) << ext;
        if (value) {
            EXPECT_NE(xml.find(value), std::string::npos) << ext;
        }
    }
    EXPECT_NE(ReadText(Data("applications/tarnwick.desktop"))
                  .find("MimeType=application/x-driftwatch-pkg;image/x-driftwatch-gi;image/x-driftwatch-gai;"
                        "image/x-driftwatch-hai;font/x-driftwatch-aft;\n"),
              std::string::npos);
}

TEST_F(Assoc, ForeignPkgDefaultIsKept)
{
    reg.WriteValue(kClasses + ".pkg", "", "XarArchive", RegValueType::String);
    // The open command names a different program path, so this PKGFile key does not count as ours.
    reg.WriteValue(kClasses + "PKGFile\\shell\\open\\command", "", "\"/other/tarnwick\" %1", RegValueType::String);
    const std::string apps = "[Added Associations]\napplication/x-xar=ark.desktop;\n\n"
                             "[Default Applications]\napplication/x-driftwatch-pkg=ark.desktop;\n"
                             "application/x-xar=ark.desktop;\n";
    WriteText(MimeApps(), apps);
    WriteText(Data("mime/packages/tarnwick-pkg.xml"), "the definition ark relies on");
    // Taken with all options off, so the two calls below are pure removals and must not touch
    // anything, not even by rewriting a file with the same text.
    const auto before = Snapshot(dir.path());

    Assoc_Apply(kProgram);
    Assoc_Apply(kProgram);
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_EQ(reg.Read(kClasses + ".pkg", ""), "XarArchive");

    // Registering puts us first; removing gives the default back.
    g_Options.AssocPKG = true;
    Assoc_Apply(kProgram);
    // The former default moves to second place and is not overwritten, which is what lets the
    // removal restore it.
    EXPECT_NE(ReadText(MimeApps()).find("application/x-driftwatch-pkg=tarnwick.desktop;ark.desktop;\n"),
              std::string::npos);
    g_Options.AssocPKG = false;
    Assoc_Apply(kProgram);
    EXPECT_EQ(ReadText(MimeApps()), apps);
    // Registering took over both foreign registry keys, so removing clears them. Unlike the
    // default in mimeapps.list, the earlier XarArchive value does not come back.
    EXPECT_EQ(SubKeys("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes").size(), 0u);
}

TEST_F(Assoc, ApplyingTwiceEqualsOnce)
{
    // The tools must be in place before the first Assoc_Apply, which looks for them on the PATH.
    const std::string mimeLog = FakeTool("update-mime-database");
    const std::string entryLog = FakeTool("update-desktop-database");
    WriteText(MimeApps(), "[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\nx/y=z;\n");
    g_Options.AssocGI = true;
    g_Options.AssocHAI = true;
    Assoc_Apply(kProgram);
    // The tools ran once each, on the folders by argument list (the path holds a space).
    EXPECT_EQ(ReadText(mimeLog), Data("mime") + "\n");
    EXPECT_EQ(ReadText(entryLog), Data("applications") + "\n");
    // New lines go to the end of their group, before the blank line that separates it from the
    // next one, and existing lines keep their form, even without a closing semicolon.
    EXPECT_EQ(ReadText(MimeApps()), "[Default Applications]\ntext/plain=gedit.desktop\n"
                                     "image/x-driftwatch-gi=tarnwick.desktop;\nimage/x-driftwatch-hai=tarnwick.desktop;\n"
                                     "\n[Added Associations]\nx/y=z;\n");

    // The tool logs lie in the same folder, so a second run of either tool would also change the
    // snapshot.
    const auto once = Snapshot(dir.path());
    Assoc_Apply(kProgram);
    EXPECT_EQ(Snapshot(dir.path()), once);

    // Dropping one type keeps the other and the entry.
    g_Options.AssocGI = false;
    Assoc_Apply(kProgram);
    EXPECT_NE(ReadText(Data("applications/tarnwick.desktop")).find("MimeType=image/x-driftwatch-hai;\n"),
              std::string::npos);
    EXPECT_EQ(reg.Read(kClasses + ".gi", ""), "");
    EXPECT_EQ(reg.Read(kClasses + ".hai", ""), "HAIFile");
}

TEST_F(Assoc, ExecNamesTheWholeProgramPath)
{
    // Two layers of escaping apply. Quoting puts a backslash before a quote, dollar, backtick or
    // backslash, and the entry format then doubles each backslash: $x becomes \$x and then \\$x,
    // and a single backslash ends up as four. A percent sign is doubled so it is not read as a
    // field code. A line break is escaped only by the entry format, as \n.
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/Q V Tarnwick/tarnwick", "Exec=\"/opt/Q V Tarnwick/tarnwick\" %f\n"},
        {"/opt/a\"b/$x`y`/100%/c\\d", "Exec=\"/opt/a\\\\\"b/\\\\$x\\\\`y\\\\`/100%%/c\\\\\\\\d\" %f\n"},
        {"/opt/new\nline", "Exec=\"/opt/new\\nline\" %f\n"},
    };
    for (const auto& [program, exec] : cases) {
        Assoc_Register("gi", "GIFile", "Графическое изображение (ТЛ)", 2, program);
        EXPECT_NE(ReadText(Data("applications/tarnwick.desktop")).find("\n" + exec), std::string::npos) << program;
        // The registry command takes the path as it is, with quotes around it but none of the
        // escaping.
        EXPECT_EQ(reg.Read(kClasses + "GIFile\\shell\\open\\command", ""), "\"" + program + "\" %1");
    }
}

TEST_F(Assoc, UnregisterLeavesWhatIsNotOurs)
{
    Assoc_Register("gai", "GAIFile", "Графическое изображение (ТЛ)", 3, kProgram);
    Assoc_Register("hai", "HAIFile", "Анимация кораблей (ТЛ)", 4, kProgram);
    // Another program added a verb to our ProgID and a subkey to our extension.
    reg.WriteValue(kClasses + "GAIFile\\shell\\edit\\command", "", "gimp %1", RegValueType::String);
    reg.CreateKey(kClasses + ".gai\\OpenWithProgids");
    Assoc_Unregister("gai", "GAIFile", kProgram);
    // Removal goes only as far up as keys are empty: open and DefaultIcon are gone, but shell must
    // stay because it still holds edit.
    EXPECT_EQ(SubKeys(kClasses + "GAIFile"), (std::vector<std::string>{"shell"}));
    EXPECT_EQ(SubKeys(kClasses + "GAIFile\\shell"), (std::vector<std::string>{"edit"}));
    EXPECT_EQ(SubKeys(kClasses + ".gai"), (std::vector<std::string>{"OpenWithProgids"}));

    // Registered by another copy of the program: its ProgID and its desktop entry stay.
    Assoc_Unregister("hai", "HAIFile", "/elsewhere/tarnwick");
    EXPECT_EQ(reg.Read(kClasses + "HAIFile\\shell\\open\\command", ""), "\"" + kProgram + "\" %1");
    EXPECT_NE(ReadText(Data("applications/tarnwick.desktop")).find("MimeType=image/x-driftwatch-hai;"),
              std::string::npos);
    // An edited entry is left too.
    WriteText(Data("applications/tarnwick.desktop"),
              ReadText(Data("applications/tarnwick.desktop")) + "Keywords=mine;\n");
    // The ProgID still names our path and is removed, although the entry no longer matches what
    // the program wrote and therefore stays.
    Assoc_Unregister("hai", "HAIFile", kProgram);
    EXPECT_TRUE(FileExists(Data("applications/tarnwick.desktop")));
    EXPECT_EQ(reg.Read(kClasses + "HAIFile", ""), "");
}

TEST_F(Assoc, TheDesktopDatabaseTakesOurDefinitions)
{
    // Overrides the fixture's narrowed PATH for this test only, so that the real tool is found.
    ScopedEnv system("PATH", "/usr/bin:/bin");
    if (::access("/usr/bin/update-mime-database", X_OK) != 0)
        GTEST_SKIP() << "update-mime-database is not installed";
    g_Options.AssocGI = true;
    g_Options.AssocAFT = true;
    Assoc_Apply(kProgram);
    // These files are produced by the tool from our package definitions, so their existence shows
    // that it accepted the XML.
    EXPECT_TRUE(FileExists(Data("mime/image/x-driftwatch-gi.xml")));
    EXPECT_TRUE(FileExists(Data("mime/font/x-driftwatch-aft.xml")));
    // The line holds weight, type and pattern, and the 60 is the weight from our glob element.
    EXPECT_NE(ReadText(Data("mime/globs2")).find("60:image/x-driftwatch-gi:*.gi"), std::string::npos);
    EXPECT_NE(ReadText(Data("mime/magic")).find("[50:image/x-driftwatch-gi]"), std::string::npos);
}

TEST_F(Assoc, UnwritableFoldersAreSilent)
{
    WriteText(dir / "file", "x");
    // Nothing can be created below a regular file, not even by root, so this fails the same way
    // for every user, which removed write permission would not.
    ScopedEnv badData("XDG_DATA_HOME", dir / "file");
    ScopedEnv badConfig("XDG_CONFIG_HOME", dir / "file/config");
    g_Options.AssocPKG = true;
    Assoc_Apply(kProgram);
    // Removal has to cope with the same failing paths as registering.
    g_Options.AssocPKG = false;
    Assoc_Apply(kProgram);
    EXPECT_EQ(ReadText(dir / "file"), "x");
}

TEST_F(Assoc, ALinkedMimeappsListStaysALink)
{
    WriteText(dir / "dotfiles/mimeapps.list", "[Default Applications]\n");
    MakeDir(dir / "config");
    fs::create_symlink(dir / "dotfiles/mimeapps.list", MimeApps());
    g_Options.AssocAFT = true;
    Assoc_Apply(kProgram);
    // Renaming a new file over the path would replace the link with a regular file, so the change
    // has to reach the target instead.
    EXPECT_TRUE(fs::is_symlink(MimeApps()));
    EXPECT_EQ(ReadText(dir / "dotfiles/mimeapps.list"), "[Default Applications]\nfont/x-driftwatch-aft=tarnwick.desktop;\n");
}

// A file that is there but cannot be read is never replaced: its step is skipped.
TEST_F(Assoc, UnreadableFilesAreLeftAlone)
{
    struct Case {
        const char* what;
        bool pipe;  // else a file we may write but not read (root reads it anyway)
    } cases[] = {{"pipe", true}, {"no read permission", false}};
    for (const Case& c : cases) {
        if (!c.pipe && ::geteuid() == 0)
            continue;
        const std::string entry = Data("applications/tarnwick.desktop");
        const std::string mimeXml = Data("mime/packages/tarnwick-gi.xml");
        MakeDir(dir / "config");
        MakeDir(Data("applications"));
        MakeDir(Data("mime/packages"));
        for (const std::string& f : {MimeApps(), entry, mimeXml}) {
            // The second case has to clear away the pipes of the first.
            fs::remove(f);
            // Opening a pipe for reading blocks until a writer appears, so code that simply opened
            // these paths would hang the test.
            if (c.pipe) {
                ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
            } else {
                WriteText(f, "mine\n");
                ::chmod(f.c_str(), 0200);
            }
        }
        for (bool on : {true, false}) {
            g_Options.AssocGI = on;
            Assoc_Apply(kProgram);
            for (const std::string& f : {MimeApps(), entry, mimeXml}) {
                struct stat st {};
                // Looks at the type and mode without opening the file, which neither case would
                // allow.
                ASSERT_EQ(::stat(f.c_str(), &st), 0) << c.what << " " << f;
                // A replacement would show as a regular file in the first case and most likely as
                // a different mode in the second.
                EXPECT_TRUE(c.pipe ? S_ISFIFO(st.st_mode) : (st.st_mode & 0777) == 0200) << c.what << " " << f;
            }
        }
        // Gives back read access so that the contents can be compared below.
        for (const std::string& f : {MimeApps(), entry, mimeXml})
            ::chmod(f.c_str(), 0600);
        // Only the regular files are read back, since reading an empty pipe would block.
        if (!c.pipe) {
            EXPECT_EQ(ReadText(MimeApps()), "mine\n");
        }
    }
}

// The icons go into the user's icon theme with the types and leave with them; the
// program's icon stays while any type is ours.
TEST_F(Assoc, IconsFollowTheAssociations)
{
    auto icon = [&](const std::string& size, const std::string& kind, const std::string& name) {
        return Data("icons/hicolor/" + size + "x" + size + "/" + kind + "/" + name + ".png");
    };
    g_Options.AssocGI = true;
    g_Options.AssocPKG = true;
    Assoc_Apply(kProgram);
    for (const char* size : {"16", "24", "32", "48"}) {
        EXPECT_TRUE(FileExists(icon(size, "mimetypes", "tarnwick-gi"))) << size;
        EXPECT_TRUE(FileExists(icon(size, "mimetypes", "tarnwick-pkg"))) << size;
        EXPECT_TRUE(FileExists(icon(size, "apps", "tarnwick"))) << size;
        EXPECT_FALSE(FileExists(icon(size, "mimetypes", "tarnwick-hai"))) << size;
    }
    // A PNG file carries these letters in its second to fourth bytes, so this shows that real
    // image data was written.
    EXPECT_EQ(ReadText(icon("16", "mimetypes", "tarnwick-gi")).substr(1, 3), "PNG");

    g_Options.AssocGI = false;
    Assoc_Apply(kProgram);
    EXPECT_FALSE(FileExists(icon("48", "mimetypes", "tarnwick-gi")));
    EXPECT_TRUE(FileExists(icon("48", "mimetypes", "tarnwick-pkg")));
    // One type is still registered, so the shared program icon must remain.
    EXPECT_TRUE(FileExists(icon("48", "apps", "tarnwick")));

    // An icon of the same name that is not ours stays.
    WriteText(icon("32", "mimetypes", "tarnwick-pkg"), "someone else's");
    g_Options.AssocPKG = false;
    Assoc_Apply(kProgram);
    EXPECT_FALSE(FileExists(icon("48", "mimetypes", "tarnwick-pkg")));
    // With the last type gone the program's own icon goes too.
    EXPECT_FALSE(FileExists(icon("48", "apps", "tarnwick")));
    EXPECT_EQ(ReadText(icon("32", "mimetypes", "tarnwick-pkg")), "someone else's");
}
