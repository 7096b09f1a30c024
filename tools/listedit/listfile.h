// A list file of fixed-size records, as an editor uses it while the town plays. Every read
// holds the record's bytes against writers and every write holds them against everyone,
// so a node never reads a half-written record; a node that holds the file makes the
// editor wait as the game's own waits do, and give up after the same 41 seconds.
#pragma once

#include <cstddef>
#include <string>

namespace listedit {

// The record after `number` in an editor's range first..last, and the one before it;
// the range wraps around at both ends, as every editor's [6] and [4] keys do.
inline int NextRecord(int number, int first, int last) {
    return number >= last ? first : number + 1;
}
inline int PreviousRecord(int number, int first, int last) {
    return number <= first ? last : number - 1;
}

// The browse loop of an editor over its records first..last: [6] and [4] step forward and
// back with the wrap-around, [5] edits the record shown, [L] lists them all (for an editor
// that has a list), [Q] ends. `editor` shows a record with MoveTo(n) and keeps the one
// shown in `number`; `key` reads the next key, upper-cased.
template <typename Editor, typename Key>
void BrowseRecords(Editor& editor, int& number, int first, int last, Key key) {
    editor.MoveTo(first);
    for (;;) {
        switch (key()) {
            case '6':
                editor.MoveTo(NextRecord(number, first, last));
                break;
            case '4':
                editor.MoveTo(PreviousRecord(number, first, last));
                break;
            case '5':
                editor.Edit();
                break;
            case 'L':
                if constexpr (requires { editor.List(); }) editor.List();
                break;
            case 'Q':
                return;
        }
    }
}

class ListFile {
   public:
    // `name` as the game spells it; a file of that name in any case is used.
    ListFile(const char* name, size_t record_size, int count);

    // Uses the file when it can be opened for update; otherwise says "Cannot open NAME
    // creating..." and writes `new_contents`, or ends with "Cannot create NAME." and
    // exit code 1.
    void OpenOrCreate(const std::string& new_contents);
    // Record `n`; bytes past the end of the file read as zero. A failure ends the
    // program with "ERROR setting file position" and exit code 1.
    void Read(int n, void* out) const;
    void Write(int n, const void* in) const;
    // Every record at once, `count` records long (missing bytes zero), and the whole file
    // written in one hold.
    std::string ReadAll() const;
    void WriteAll(const std::string& contents) const;

    const char* name() const { return name_; }
    size_t record_size() const { return size_; }
    int count() const { return count_; }

   private:
    std::string Path() const;

    const char* name_;
    size_t size_;
    int count_;
};

}  // namespace listedit
