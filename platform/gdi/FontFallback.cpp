/*
 * Turns the font name of a drawing's style into the name of an installed family that can show a
 * given text. ResolveFontFamily strips folders and extension, keeps an installed family or picks a
 * substitute by kind, then looks for another family if the text has characters the choice lacks.
 * It asks only through IFontCatalogue; the fontconfig catalogue loads a family's characters on
 * first request, under a mutex. ResolveInstalledFamily adds a process-wide cache of answers with
 * its own mutex.
 */
#include "platform/gdi/FontFallback.h"

#include "platform/base/Encoding.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

enum class FaceKind { Sans, Serif, Mono };

constexpr std::size_t kMostAnswers = 4096;

// Installed faces in order of preference per kind: the metric twins first.
constexpr std::array<const char*, 3> kSansFaces = {"Liberation Sans", "Arimo", "DejaVu Sans"};
constexpr std::array<const char*, 3> kSerifFaces = {"Liberation Serif", "Tinos", "DejaVu Serif"};
constexpr std::array<const char*, 3> kMonoFaces = {"Liberation Mono", "Cousine", "DejaVu Sans Mono"};
// Faces with the CJK characters, for texts the chosen face cannot show.
constexpr std::array<const char*, 6> kWideFaces = {"Noto Sans CJK SC",    "Noto Sans CJK JP",    "WenQuanYi Zen Hei",
                                                   "WenQuanYi Micro Hei", "Droid Sans Fallback", "Unifont"};

// Names of the fonts a drawing names (file names without extension, family
// names) whose metric twin is not a sans face.
struct KindByName {
    // Must be lower case: KindOf compares it with the start of the lowered name, so "cour" matches
    // both "cour" and "Courier New".
    const char* prefix;
    FaceKind kind;
};
constexpr std::array<KindByName, 6> kKindsByName = {{{"times", FaceKind::Serif},
                                                     {"georgia", FaceKind::Serif},
                                                     {"cour", FaceKind::Mono},
                                                     {"monotxt", FaceKind::Mono},
                                                     {"consola", FaceKind::Mono},
                                                     {"lucida console", FaceKind::Mono}}};

// Goes through unsigned char, since std::tolower is undefined for negative values other than EOF,
// and UTF-8 bytes above 0x7F are negative where char is signed.
std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The style's font without folders and without a font file's extension.
std::string FamilyOfStyleFont(std::string_view styleFont)
{
    std::string_view name = Trim(styleFont);
    // Folders go first, so that a dot in a folder name is not taken for an extension.
    // "C:\Fonts\ARIAL.TTF" becomes "ARIAL.TTF" here and "ARIAL" below.
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        const std::string ext = Lower(name.substr(dot + 1));
        // Only these endings are cut, so a family name that merely has a dot in it stays whole.
        if (ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "shx" || ext == "pfb")
            name = name.substr(0, dot);
    }
    return std::string(Trim(name));
}

FaceKind KindOf(const std::string& family)
{
    const std::string key = Lower(family);
    for (const KindByName& k : kKindsByName)
        if (key.rfind(k.prefix, 0) == 0)
            return k.kind;
    return FaceKind::Sans;
}

template <std::size_t N>
const char* FirstInstalled(const std::array<const char*, N>& faces, const IFontCatalogue& fonts)
{
    for (const char* f : faces)
        if (fonts.HasFamily(f))
            return f;
    return nullptr;
}

bool CoversAll(std::string_view family, const std::u32string& characters, const IFontCatalogue& fonts)
{
    return std::all_of(characters.begin(), characters.end(), [&](char32_t c) { return fonts.Covers(family, c); });
}

// The characters that need a glyph: blanks and control characters need none.
std::u32string Drawn(std::string_view text)
{
    std::u32string out;
    // A character is kept once, so CoversAll does not ask the catalogue again when the text
    // repeats it.
    for (char32_t c : Utf8CodePoints(text))
        if (c > U' ' && c != 0x7F && out.find(c) == std::u32string::npos)
            out += c;
    return out;
}

class CSystemFontCatalogue : public IFontCatalogue {
public:
    CSystemFontCatalogue() : m_config(FcInitLoadConfigAndFonts()) {}
    ~CSystemFontCatalogue() override
    {
        for (auto& [family, set] : m_sets)
            if (set != nullptr)
                FcCharSetDestroy(set);
        if (m_config != nullptr)
            FcConfigDestroy(m_config);
    }
    CSystemFontCatalogue(const CSystemFontCatalogue&) = delete;
    CSystemFontCatalogue& operator=(const CSystemFontCatalogue&) = delete;

    bool HasFamily(std::string_view family) const override { return Characters(family) != nullptr; }

    bool Covers(std::string_view family, char32_t character) const override
    {
        const FcCharSet* set = Characters(family);
        return set != nullptr && FcCharSetHasChar(set, character) == FcTrue;
    }

private:
    // The union of the characters of the family's faces; null when the family
    // is not installed.
    const FcCharSet* Characters(std::string_view family) const
    {
        // The lock covers lookup and load, so two threads cannot load the same family twice. The
        // returned pointer stays usable after the unlock, because entries are not removed or
        // replaced before the destructor runs.
        const std::lock_guard<std::mutex> lock(m_mutex);
        const std::string key = Lower(family);
        if (auto it = m_sets.find(key); it != m_sets.end())
            return it->second;
        // FcFontList would turn to the current configuration if given a null one; the test makes
        // every family count as missing instead. The null is stored as well, so a missing family
        // is searched for only once.
        FcCharSet* set = m_config != nullptr && !key.empty() ? Load(m_config, std::string(family)) : nullptr;
        m_sets.emplace(key, set);
        return set;
    }

    static FcCharSet* Load(FcConfig* config, const std::string& family)
    {
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr)
            return nullptr;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // FcFontList returns only the properties named here; without FC_CHARSET the loop would
        // find no character sets.
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
        FcFontSet* found = FcFontList(config, pattern, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (found == nullptr)
            return nullptr;
        FcCharSet* all = nullptr;
        for (int i = 0; i < found->nfont; ++i) {
            FcCharSet* set = nullptr;
            if (FcPatternGetCharSet(found->fonts[i], FC_CHARSET, 0, &set) != FcResultMatch)
                continue;
            if (all == nullptr)
                all = FcCharSetCopy(set);
            else
                FcCharSetMerge(all, set, nullptr);
        }
        // The patterns own the sets read in the loop; the one returned holds its own reference,
        // which the destructor gives back.
        FcFontSetDestroy(found);
        return all;
    }

    FcConfig* m_config = nullptr;
    mutable std::mutex m_mutex;
    mutable std::map<std::string, FcCharSet*> m_sets;
};

}  // namespace

std::string ResolveFontFamily(std::string_view styleFont, std::string_view text, const IFontCatalogue& fonts)
{
    const std::string family = FamilyOfStyleFont(styleFont);
    std::string chosen;
    if (!family.empty() && fonts.HasFamily(family)) {
        chosen = family;
    } else {
        const char* face = nullptr;
        switch (KindOf(family)) {
        case FaceKind::Serif: face = FirstInstalled(kSerifFaces, fonts); break;
        case FaceKind::Mono: face = FirstInstalled(kMonoFaces, fonts); break;
        case FaceKind::Sans: break;
        }
        // Sans names come straight here, and Serif and Mono names do so when no face of their kind
        // is installed.
        if (face == nullptr)
            face = FirstInstalled(kSansFaces, fonts);
        // With none of the listed faces installed the cleaned name is returned, which may be
        // empty.
        chosen = face != nullptr ? face : family;
    }
    const std::u32string drawn = Drawn(text);
    // The system catalogue reports no coverage for a family that is not installed, so any drawn
    // character then leads on to the searches below.
    if (drawn.empty() || CoversAll(chosen, drawn, fonts))
        return chosen;
    // One face has to show the whole text, as a text is not split between families. The CJK faces
    // are tried first.
    for (const char* face : kWideFaces)
        if (fonts.HasFamily(face) && CoversAll(face, drawn, fonts))
            return face;
    for (const auto* faces : {&kSansFaces, &kSerifFaces, &kMonoFaces})
        for (const char* face : *faces)
            if (fonts.HasFamily(face) && CoversAll(face, drawn, fonts))
                return face;
    return chosen;
}

const IFontCatalogue& SystemFontCatalogue()
{
    // Built on first use and kept until the program ends, so fonts installed later are not seen.
    static const CSystemFontCatalogue catalogue;
    return catalogue;
}

std::string ResolveInstalledFamily(std::string_view styleFont, std::string_view text)
{
    // Plain ASCII texts share one answer per style font; others are
    // remembered with their characters.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string key(styleFont);
    key += '\0';
    if (!ascii)
        key += text;
    static std::mutex mutex;
    static std::map<std::string, std::string> answers;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (auto it = answers.find(key); it != answers.end())
            return it->second;
    }
    // The mutex is free during the slow search. Two threads may therefore resolve the same key at
    // once; emplace then keeps an answer that is already there. ASCII texts are all tested with
    // the two letters "Ag".
    std::string family = ResolveFontFamily(styleFont, ascii ? std::string_view("Ag") : text, SystemFontCatalogue());
    const std::lock_guard<std::mutex> lock(mutex);
    // Texts of their own are many in a large drawing: the answers are
    // cheap to find again.
    if (answers.size() >= kMostAnswers)
        answers.clear();
    return answers.emplace(std::move(key), std::move(family)).first->second;
}
