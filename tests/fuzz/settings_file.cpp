// Any bytes as a settings file: parsing never crashes and keeps what reads;
// after one value is set, the text written parses clean, holds the same
// entries, and writing it again gives the same text.
// fuzz-libs: qm_settings
#include "app/settings/SettingsText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qm::CSettingsText;
    CSettingsText text(std::string_view(reinterpret_cast<const char*>(data), size));
    CSettingsText::Entry written;
    written.name = "written";
    written.type = CSettingsText::Type::Int;
    written.integer = 7;
    if (!text.set(written))
        std::abort();
    const std::string first = text.format();
    const CSettingsText again(first);
    const CSettingsText::Entry* back = again.find("written");
    if (again.damaged() || !back || back->type != CSettingsText::Type::Int || back->integer != 7
        || again.entries().size() != text.entries().size())
        std::abort();
    for (std::size_t i = 0; i < text.entries().size(); ++i) {
        const CSettingsText::Entry& a = text.entries()[i];
        const CSettingsText::Entry& b = again.entries()[i];
        if (a.name != b.name || a.type != b.type || a.integer != b.integer || a.bytes != b.bytes)
            std::abort();
    }
    if (again.format() != first)
        std::abort();
    return 0;
}
