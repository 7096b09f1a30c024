// The run of a list editor program: with a command line, the list to or from CSV without
// a screen; without one, the editor on the screen, its list created when it is missing.
#pragma once

#include <span>
#include <string>

#include "platform/files.h"
#include "tools/listedit/console.h"
#include "tools/listedit/csv.h"
#include "tools/listedit/listfile.h"

namespace listedit {

// The editor on the screen: its list opened (or created with `first` as record 0; a line
// says so before the screen comes up, unless the editor took the screen already to ask
// something), its instructions, its keys until [Q], and the terminal given back.
// `editor` has a ListFile `file`, Instructions() and Run().
template <typename Editor>
int RunOnScreen(Editor& editor, const std::string& first) {
    editor.file.OpenOrCreate(first);
    ConsoleStart();
    editor.Instructions();
    editor.Run();
    ConsoleEnd();
    return 0;
}

// Writes `record` as record `n` of the editor's list and shows record `n` as the list now
// holds it (MoveTo), so the screen never shows an edit the list does not have: after a
// failed write, the record as it was, and why on the last row.
template <typename Editor, typename Record>
void SaveAndShow(Editor& editor, int n, const Record& record) {
    bool saved = editor.file.Write(n, &record);
    editor.MoveTo(n);
    if (!saved) editor.file.ShowFailure();
}

// The whole program of an editor of one list.
template <typename Editor>
int EditorMain(int argc, char** argv, const char* program, Editor& editor,
               std::span<const CsvField> fields, const std::string& first) {
    ShareNewFilesWithTownGroup("");
    if (argc > 1) return CsvCommand(argc, argv, program, {&editor.file, 1}, fields);
    return RunOnScreen(editor, first);
}

}  // namespace listedit
