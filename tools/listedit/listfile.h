// A list file of fixed-size records, as an editor uses it while the town plays. Every read
// holds the record's bytes against writers and every write holds them against everyone,
// so a node never reads a half-written record; a node that holds the file makes the
// editor wait as the game's own waits do, and give up after the same 41 seconds.
//
// A list may be shorter than its full length (brought over cut, or emptied): a record it
// does not hold whole, one cut through included, is missing. A missing record reads as
// the editor's empty record, and a write past the end first fills the list out with empty
// records up to it, so an edit is never lost and the list never has a hole.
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

// A record's bytes as the list holds them.
template <typename Record>
std::string RecordBytes(const Record& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class ListFile {
   public:
    // `name` as the game spells it; a file of that name in any case is used. `blank` is
    // the editor's empty record.
    ListFile(const char* name, size_t record_size, int count, std::string blank);

    // Uses the file when it can be opened for update; otherwise says "Cannot open NAME
    // creating..." and writes a new list, `first` and then empty records, or ends with
    // "Cannot create NAME." and exit code 1.
    void OpenOrCreate(const std::string& first) const;
    // Record `n`, the empty record when it is missing. A failure ends the program with
    // "ERROR setting file position" and exit code 1.
    void Read(int n, void* out) const;
    // Writes record `n`. False when the file refuses it: the list is then as it was, and
    // ShowFailure() tells the sysop why.
    bool Write(int n, const void* in) const;
    // Writes whole records, back to back in `records`, at `first`, `first + step`, ... in
    // one hold: every one of them, or none.
    bool WriteEvery(int first, int step, const std::string& records) const;
    // Why the last write failed, on the screen's last row.
    void ShowFailure() const;
    // Every record at once, `count` records long (missing ones empty), and the whole file
    // written in one hold.
    std::string ReadAll() const;
    void WriteAll(const std::string& contents) const;

    const char* name() const { return name_; }
    size_t record_size() const { return size_; }
    int count() const { return count_; }

   private:
    std::string Path() const;
    // Puts the empty record over every record of `bytes` from byte `from` on.
    void Blank(std::string& bytes, size_t from) const;

    const char* name_;
    size_t size_;
    int count_;
    std::string blank_;
    mutable std::string failure_;
};

}  // namespace listedit
