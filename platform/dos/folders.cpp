#include "platform/folders.hpp"

#include "platform/dos/dos_calls.hpp"

namespace tunepeek {

// Names are found regardless of the case of their ASCII letters (DOS keeps
// them in capitals), "\" and "/" both separate, and a drive may lead;
// patterns match as DIR matches ("*.*" every name, "SONG000?.MP3" finds
// "SONG000.MP3").
name_rules file_name_rules() {
    return {same_ascii_letter, "\\/", true, false, 128, wildcards::unquoted, name_dialect::ms_dos};
}

// All of the folder's entries are listed ("*.*", which in DOS matches every
// name, with or without an extension) and matched by the program, which
// knows [set]. Hidden and system entries are left out, and the volume
// label, ".", "..", as names that begin with a dot are elsewhere.
void visit_folder(const std::string& folder, entry_visitor& visitor) {
    dos::found_entry entry{};
    dos::set_transfer_area(&entry);
    const std::string pattern = folder + "*.*";
    for (bool found = dos::find_first(pattern.c_str(), dos::attribute_folder); found; found = dos::find_next()) {
        const std::string_view name(entry.name);
        if (name.starts_with('.') ||
            (entry.attributes & (dos::attribute_hidden | dos::attribute_system | dos::attribute_volume)) != 0)
            continue;
        visitor.visit(name, (entry.attributes & dos::attribute_folder) != 0);
    }
}

entry_kind kind_of(const std::string& path) {
    // The current folder, and a drive's current folder, have no entry of their own.
    if (path.empty() || (path.size() == 2 && path[1] == ':')) return entry_kind::folder;
    dos::registers r;
    r.ax = 0x4300;  // the attributes of a name
    r.dx = dos::offset_of(path.c_str());
    if (!dos::call(r)) return entry_kind::missing;
    return (r.cx & dos::attribute_folder) != 0 ? entry_kind::folder : entry_kind::other;
}

}  // namespace tunepeek
