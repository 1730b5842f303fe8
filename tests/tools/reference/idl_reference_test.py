"""The page writer's reading of IDL and the pages it makes, on small fixtures."""

import io
import os
import tempfile
import unittest
from contextlib import redirect_stderr

import idl_reference
from idl_model import IdlError, read_library

LIBRARY = '''
import "oaidl.idl";
#include "outside.idl"
[uuid(11111111-2222-3333-4444-555555555555), version(2.1), helpstring("Test library")]
library TestLib
{
    importlib("stdole2.tlb");
#include "part/part.idl"
}
'''

OUTSIDE = '''// Kept out of the library unless a type inside it names them.
interface IHidden : IUnknown { HRESULT Secret(); }
interface IHelperBase : IUnknown { HRESULT Base(); }
interface IHelper : IHelperBase { HRESULT Help(); }
cpp_quote("#define NOT_IDL 1")
'''


def write_tree(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)


class Fixture(unittest.TestCase):
    def read(self, part, extra=None):
        with tempfile.TemporaryDirectory() as folder:
            write_tree(folder, dict({"lib.idl": LIBRARY, "outside.idl": OUTSIDE, "part/part.idl": part}, **(extra or {})))
            return read_library(folder, "lib.idl")

    def pages(self, part):
        with tempfile.TemporaryDirectory() as folder:
            write_tree(folder, {"lib.idl": LIBRARY, "outside.idl": OUTSIDE, "part/part.idl": part})
            return idl_reference.generate(folder, "lib.idl")


class EnumerationValues(Fixture):
    def test_values(self):
        library = self.read('''
typedef [helpstring("Values")] enum ValuesConstants {
    FIRST,
    SECOND,
    HEX = 0x10,
    AFTER_HEX,
    NEGATIVE = -3,
    SHIFTED = 1 << 4,
    COMBINED = HEX | SECOND,
    HIGH_BIT = 0x80000000
} ValuesConstants;
''')
        values = {c.name: c.value for c in library.find("ValuesConstants").constants}
        cases = [("FIRST", 0), ("SECOND", 1), ("HEX", 16), ("AFTER_HEX", 17), ("NEGATIVE", -3),
                 ("SHIFTED", 16), ("COMBINED", 17), ("HIGH_BIT", -2147483648)]
        for name, value in cases:
            with self.subTest(name):
                self.assertEqual(value, values[name])

    def test_hexadecimal_literals_are_written_as_in_the_source(self):
        page = self.pages('typedef enum C { A = 0x80000001, B = 1 << 2 } C;')["part.md"]
        self.assertIn("| `A` | 0x80000001 |", page)
        self.assertIn("| `B` | 4 |", page)


class CommentsAsHelp(Fixture):
    PART = '''// The part's own description.

typedef [helpstring("Errors")] enum ErrorsConstants {
    ERR_NONE = 0,        // "Nothing went wrong."
    // Memory ran out.
    ERR_MEMORY = -1,
    ERR_PLAIN = -2,
    ERR_LAST = -3        // "The last one."
} ErrorsConstants;

[object, dual, uuid(22222222-2222-3333-4444-555555555555), helpstring("A thing")]
interface IThing : IDispatch
{
    [propget, helpstring("its size")] HRESULT Size([out, retval] long* value);  // never negative
    [propput, helpstring("changes its size")] HRESULT Size([in] long value);
    // Makes it blink.
    HRESULT Blink([in] short times, [in, defaultvalue(1)] long speed);
}
'''

    def test_enumeration_members_take_their_comments(self):
        constants = {c.name: c.notes for c in self.read(self.PART).find("ErrorsConstants").constants}
        cases = [("ERR_NONE", ["Nothing went wrong."]), ("ERR_MEMORY", ["Memory ran out."]),
                 ("ERR_PLAIN", []), ("ERR_LAST", ["The last one."])]
        for name, notes in cases:
            with self.subTest(name):
                self.assertEqual(notes, constants[name])

    def test_members_take_their_comments_and_the_file_its_opening_comment(self):
        library = self.read(self.PART)
        members = {(m.name, m.accessor()): m.notes for m in library.find("IThing").members}
        self.assertEqual(["never negative"], members[("Size", "propget")])
        self.assertEqual([], members[("Size", "propput")])
        self.assertEqual(["Makes it blink."], members[("Blink", None)])
        source = library.find("IThing").source
        self.assertEqual(["The part's own description."], source.intro)
        self.assertEqual([], library.find("ErrorsConstants").notes)

    def test_a_property_is_one_entry_with_both_accessors(self):
        page = self.pages(self.PART)["part.md"]
        self.assertEqual(1, page.count("### `IThing.Size`"))
        self.assertIn("| [Size](#ithingsize) | Property (read, write) | its size |", page)
        self.assertIn("Read: `Size As Long`", page)
        self.assertIn("Write: `Size = Long`", page)
        self.assertIn("`Blink(times As Integer, [speed As Long])`", page)
        self.assertIn("| `speed` | `long` | in, default 1 |", page)


class LibraryBoundary(Fixture):
    def test_only_the_library_block_is_documented(self):
        library = self.read('''
[uuid(33333333-2222-3333-4444-555555555555)] coclass CThing { [default] interface IUnknown; }
''')
        self.assertEqual(["CThing"], [t.name for t in library.documented()])
        self.assertEqual(("TestLib", "2.1"), (library.name, library.attributes.get("version")))
        pages = self.pages('[uuid(33333333-2222-3333-4444-555555555555)] coclass CThing { [default] interface IUnknown; }')
        self.assertEqual({"README.md", "part.md"}, set(pages))
        self.assertNotIn("IHidden", "".join(pages.values()))

    def test_types_from_outside_that_the_library_names_are_documented(self):
        library = self.read('interface IUser : IUnknown { HRESULT Use([in] IHelper* helper); }\n')
        self.assertEqual(["IHelperBase", "IHelper", "IUser"], [t.name for t in library.documented()])

    def test_a_new_fragment_is_picked_up_through_its_include(self):
        library = self.read('#include "part/more.idl"\n',
                            {"part/more.idl": 'typedef enum MoreConstants { MORE = 1 } MoreConstants;\n'})
        self.assertEqual("part/more.idl", library.find("MoreConstants").source.path)


class Refusals(Fixture):
    def test_what_cannot_be_read_names_its_place(self):
        cases = [
            ("a constant", "\nconst long LIMIT = 4;\n", "part/part.idl:2"),
            ("a directive", "#define LIMIT 4\n", "part/part.idl:1: unsupported directive"),
            ("a missing include", '#include "part/gone.idl"\n', "part/part.idl: cannot read part/gone.idl"),
            ("an unknown constant", "typedef enum E { A = B } E;\n", "B is not a known constant"),
            ("an unclosed interface", "interface I : IUnknown { HRESULT F();\n", "the library block is not closed"),
            ("a method without a name", "interface I : IUnknown { [id(1)] ; }\n", "a member without a name"),
        ]
        for label, part, message in cases:
            with self.subTest(label):
                with self.assertRaises(IdlError) as raised:
                    self.read(part)
                self.assertIn(message, str(raised.exception))


class PagesAndCheck(unittest.TestCase):
    def test_page_names(self):
        cases = [("shell/timer/timer.idl", "shell-timer.md"), ("shell/shell/shell.idl", "shell-shell.md"),
                 ("shell/shell.idl", "shell.md"), ("module/classes.idl", "module-classes.md")]
        for path, name in cases:
            with self.subTest(path):
                self.assertEqual(name, idl_reference.page_name(path))

    def test_check_finds_stale_missing_and_extra_pages(self):
        part = "typedef enum E { A = 1 } E;\n"
        with tempfile.TemporaryDirectory() as folder:
            write_tree(folder, {"lib.idl": LIBRARY, "outside.idl": OUTSIDE, "part/part.idl": part})
            out = os.path.join(folder, "ref")
            arguments = ["--root", folder, "--idl", "lib.idl"]
            self.assertEqual(0, idl_reference.main(arguments + ["--out", out]))
            self.assertEqual(0, idl_reference.main(arguments + ["--check", out]))
            cases = [
                ("edited", lambda: write_tree(out, {"part.md": "edited by hand\n"}), "part.md differs"),
                ("extra", lambda: write_tree(out, {"old.md": "x\n"}), "old.md is no longer made"),
                ("missing", lambda: os.remove(os.path.join(out, "README.md")), "README.md is missing"),
            ]
            for label, damage, message in cases:
                with self.subTest(label):
                    self.assertEqual(0, idl_reference.main(arguments + ["--out", out]))
                    damage()
                    errors = io.StringIO()
                    with redirect_stderr(errors):
                        self.assertEqual(1, idl_reference.main(arguments + ["--check", out]))
                    self.assertIn(message, errors.getvalue())
            # Writing again mends every damage and removes what no fragment makes.
            self.assertEqual(0, idl_reference.main(arguments + ["--out", out]))
            self.assertEqual({"README.md", "part.md"}, set(os.listdir(out)))


if __name__ == "__main__":
    unittest.main()
