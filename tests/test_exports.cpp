// The program file exports exactly the four reward and stopwatch functions by name, and nothing
// else of the program; and a running program holds one copy of each module: what the shared library
// defines, neither the program file nor the teacher's plugin defines once more. Read from the symbol
// tables of the built files themselves.
#include <elf.h>
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

struct DynSym {
    std::string name;
    int bind, type;
    bool defined;
    uint64_t size;
};

template <class Ehdr, class Shdr, class Sym>
std::vector<DynSym> ReadSyms(const QByteArray& file, uint32_t table, int (*bindOf)(unsigned char),
                             int (*typeOf)(unsigned char))
{
    std::vector<DynSym> out;
    auto at = [&](uint64_t off, uint64_t len) -> const char* {
        if (off > uint64_t(file.size()) || len > uint64_t(file.size()) - off)
            throw std::runtime_error("ELF data out of the file");
        return file.constData() + off;
    };
    Ehdr eh;
    std::memcpy(&eh, at(0, sizeof eh), sizeof eh);
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        std::memcpy(&sh, at(eh.e_shoff + uint64_t(i) * eh.e_shentsize, sizeof sh), sizeof sh);
        if (sh.sh_type != table)
            continue;
        Shdr strtab;
        std::memcpy(&strtab, at(eh.e_shoff + uint64_t(sh.sh_link) * eh.e_shentsize, sizeof strtab), sizeof strtab);
        const char* names = at(strtab.sh_offset, strtab.sh_size);
        for (uint64_t k = 0; k < sh.sh_size / sizeof(Sym); ++k) {
            Sym s;
            std::memcpy(&s, at(sh.sh_offset + k * sizeof(Sym), sizeof s), sizeof s);
            if (s.st_name >= strtab.sh_size)
                throw std::runtime_error("symbol name out of the string table");
            out.push_back({std::string(names + s.st_name, strnlen(names + s.st_name, strtab.sh_size - s.st_name)),
                           bindOf(s.st_info), typeOf(s.st_info), s.st_shndx != SHN_UNDEF, uint64_t(s.st_size)});
        }
    }
    return out;
}

// The symbols of a file's dynamic symbol table (SHT_DYNSYM) or of its full one (SHT_SYMTAB).
std::vector<DynSym> ReadSyms(const QString& path, uint32_t table = SHT_DYNSYM)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray file = f.readAll();
    if (file.size() < EI_NIDENT || std::memcmp(file.constData(), ELFMAG, SELFMAG) != 0)
        throw std::runtime_error("not an ELF file");
    if (file[EI_CLASS] == ELFCLASS64)
        return ReadSyms<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(
            file, table, [](unsigned char i) { return int(ELF64_ST_BIND(i)); }, [](unsigned char i) { return int(ELF64_ST_TYPE(i)); });
    return ReadSyms<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(
        file, table, [](unsigned char i) { return int(ELF32_ST_BIND(i)); }, [](unsigned char i) { return int(ELF32_ST_TYPE(i)); });
}

} // namespace

TEST(Exports, ProgramFileExportsExactlyTheFourFunctions)
{
    const std::vector<DynSym> syms = ReadSyms(QStringLiteral(QD_PROGRAM));
    std::set<std::string> functions;
    for (const DynSym& s : syms) {
        if (s.defined && s.bind == STB_GLOBAL && s.type == STT_FUNC) {
            functions.insert(s.name);
            EXPECT_GT(s.size, 0u) << s.name;
        }
    }
    EXPECT_EQ(functions, (std::set<std::string>{"GetThePicture", "start", "stop", "GetAnimInfo"}));
}

TEST(Exports, NoOtherSymbolOfTheProgramIsVisible)
{
    // The program's own C++ code lives in namespace qd; none of it may leak into the export table.
    for (const DynSym& s : ReadSyms(QStringLiteral(QD_PROGRAM)))
        if (s.defined)
            EXPECT_EQ(s.name.find("N2qd"), std::string::npos) << s.name;
}

// A second copy of a module in the plugin (or the program file) would have statics and classes of
// its own: a frame tracker or a seam the program set would not be found by the plugin's windows.
TEST(Exports, TheSharedLibrarysModulesAreDefinedInItAlone)
{
    const auto strong = [](const DynSym& s) {
        return s.defined && s.bind != STB_WEAK && (s.type == STT_FUNC || s.type == STT_OBJECT);
    };
    std::set<std::string> library;
    for (const DynSym& s : ReadSyms(QStringLiteral(QD_LIBRARY)))
        if (strong(s) && s.bind == STB_GLOBAL)
            library.insert(s.name);
    ASSERT_TRUE(std::any_of(library.begin(), library.end(),
                            [](const std::string& name) { return name.find("12ReadLogLines") != std::string::npos; }))
        << "the library defines the log's reading";
    for (const char* file : {QD_PROGRAM, QD_CHARTS_PLUGIN}) {
        // Local symbols too: a copy hidden by an export list is still a copy.
        const std::vector<DynSym> syms = ReadSyms(QString::fromUtf8(file), SHT_SYMTAB);
        ASSERT_FALSE(syms.empty()) << file << " has no symbol table to check";
        std::vector<std::string> twice;
        for (const DynSym& s : syms)
            if (strong(s) && library.count(s.name))
                twice.push_back(s.name);
        EXPECT_TRUE(twice.empty()) << file << " defines " << twice.size() << " of the library's symbols, e.g. "
                                   << (twice.empty() ? "" : twice.front());
    }
}
