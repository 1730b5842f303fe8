#!/usr/bin/env python3
"""Writes the browsable reference of the type library as Markdown.

  idl_reference.py --root SOURCE_DIR --idl module/kzcore.idl --out docs/reference
  idl_reference.py --root SOURCE_DIR --idl module/kzcore.idl --check docs/reference

One page per IDL fragment that defines something, and README.md as the index.
--out writes only the pages that changed and removes pages no fragment makes any
more; --check writes nothing and fails when the folder differs from what the IDL
makes now.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from idl_model import IdlError, read_library  # noqa: E402

KIND_TITLES = {
    "interface": "Interface",
    "dispinterface": "Dispatch interface",
    "coclass": "Class",
    "enum": "Enumeration",
    "struct": "Structure",
    "alias": "Alias",
}

# How the script languages see the automation types.
SCRIPT_TYPES = {
    "short": "Integer", "long": "Long", "int": "Long", "INT": "Long", "LONG": "Long", "SHORT": "Integer",
    "float": "Single", "double": "Double", "VARIANT_BOOL": "Boolean", "BSTR": "String",
    "unsigned char": "Byte", "BYTE": "Byte", "byte": "Byte", "char": "Byte", "DATE": "Date",
    "CY": "Currency", "CURRENCY": "Currency", "VARIANT": "Variant", "IDispatch*": "Object",
    "IUnknown*": "Unknown", "HRESULT": "Long", "DWORD": "Long", "ULONG": "Long", "UINT": "Long",
    "unsigned long": "Long", "unsigned short": "Integer", "OLE_COLOR": "Long", "SCODE": "Long",
}


def page_name(path):
    """shell/timer/timer.idl -> shell-timer.md; module/classes.idl -> module-classes.md."""
    parts = path[:-4].split("/") if path.endswith(".idl") else path.split("/")
    if len(parts) >= 2 and parts[-1] == parts[-2]:
        parts = parts[:-1]
    return "-".join(parts) + ".md"


def anchor(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = heading.strip().lower().replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def cell(text):
    return text.replace("|", "\\|").replace("\n", " ")


def prose(text):
    return text.replace("<", "&lt;").replace(">", "&gt;")


def script_type(type_text):
    text = re.sub(r"\s+", " ", type_text.replace("const ", "")).strip()
    text = re.sub(r"\s*\*", "*", text)
    if text in SCRIPT_TYPES:
        return SCRIPT_TYPES[text]
    if text.startswith("SAFEARRAY("):
        return "Array"
    return text.rstrip("*")


def direction(parameter):
    flags = [flag for flag in ("in", "out", "retval", "optional") if parameter.attributes.has(flag)]
    default = parameter.attributes.get("defaultvalue")
    if default is not None:
        flags.append("default " + default)
    return ", ".join(flags)


def visible_parameters(member):
    return [p for p in member.parameters if not p.attributes.has("retval")]


def script_signature(member, kind):
    """The member as a script calls it: Name(a As Long, [b As String]) As Result."""
    arguments = []
    for parameter in visible_parameters(member):
        text = "%s As %s" % (parameter.name, script_type(parameter.type.rstrip("*")
                                                          if parameter.attributes.has("out") else parameter.type))
        if parameter.attributes.has("out"):
            text = "ByRef " + text
        if parameter.attributes.has("optional") or parameter.attributes.get("defaultvalue") is not None:
            text = "[" + text + "]"
        arguments.append(text)
    result = [p for p in member.parameters if p.attributes.has("retval")]
    signature = member.name
    if arguments or kind == "method":
        signature += "(" + ", ".join(arguments) + ")"
    if result:
        signature += " As " + script_type(result[0].type[:-1] if result[0].type.endswith("*") else result[0].type)
    elif not member.is_method:
        signature += " As " + script_type(member.return_type)
    return signature


def idl_signature(member):
    attributes = ", ".join(name if value is None else "%s(%s)" % (name, value)
                           for name, value in member.attributes.items if name != "helpstring")
    parameters = ", ".join(
        "%s%s %s" % ("[%s] " % ", ".join(n if v is None else "%s(%s)" % (n, v) for n, v in p.attributes.items)
                     if p.attributes.items else "", p.type, p.name)
        for p in member.parameters)
    text = "%s %s" % (member.return_type, member.name) if member.return_type else member.name
    if member.is_method:
        text += "(" + parameters + ")"
    return ("[%s] " % attributes if attributes else "") + text


class Writer:
    def __init__(self, library):
        self.library = library
        self.pages = {}     # file name -> (source path, [entries])
        self.where = {}     # type name -> page file name
        for entry in library.documented():
            name = page_name(entry.source.path)
            self.pages.setdefault(name, (entry.source, []))[1].append(entry)
            self.where[entry.name] = name
        self.check_unique_pages()

    def check_unique_pages(self):
        seen = {}
        for name, (source, _) in self.pages.items():
            if name in seen and seen[name] != source.path:
                raise IdlError("%s and %s would share the page %s" % (seen[name], source.path, name))
            seen[name] = source.path

    def link(self, type_text, page):
        name = script_type(type_text)
        if name in self.where:
            target = "" if self.where[name] == page else self.where[name]
            return "[%s](%s#%s)" % (name, target, anchor("`%s`" % name))
        return name

    def see(self, type_text, page):
        """" (interface)" linked to the section of a documented type, else nothing."""
        name = script_type(type_text)
        if name not in self.where:
            return ""
        target = "" if self.where[name] == page else self.where[name]
        kind = KIND_TITLES[self.library.find(name).kind].lower()
        return " ([%s](%s#%s))" % (kind, target, anchor("`%s`" % name))

    def type_link(self, name, page):
        return self.link(name, page)

    def render(self):
        files = {"README.md": self.index()}
        for name, (source, entries) in sorted(self.pages.items()):
            files[name] = self.page(name, source, entries)
        return files

    def index(self):
        attributes = self.library.attributes
        lines = ["# %s reference" % self.library.name, ""]
        if attributes.help():
            lines += ["%s, version %s." % (prose(attributes.help()), attributes.get("version") or "?"), ""]
        lines += [
            "Every class, interface, member, event and enumeration of the type library, with its help",
            "text. These pages are written from the IDL by `tools/reference/idl_reference.py` at each",
            "build; edit the IDL, not these pages.",
            "",
            "## Pages",
            "",
            "| Page | Fragment | Contents |",
            "|---|---|---|",
        ]
        for name, (source, entries) in sorted(self.pages.items()):
            intro = " ".join(source.intro)
            contents = ", ".join("[%s](%s#%s)" % (e.name, name, anchor("`%s`" % e.name)) for e in entries)
            lines.append("| [%s](%s)%s | `%s` | %s |" % (name[:-3], name, " " + cell(prose(intro)) if intro else "",
                                                      source.path, contents))
        lines += ["", "## All types", "", "| Name | Kind | Help |", "|---|---|---|"]
        for entry in sorted(self.library.documented(), key=lambda e: e.name.lower()):
            lines.append("| [%s](%s#%s) | %s | %s |" % (entry.name, self.where[entry.name], anchor("`%s`" % entry.name),
                                                        KIND_TITLES[entry.kind], cell(prose(entry.attributes.help()))))
        return "\n".join(lines) + "\n"

    def page(self, name, source, entries):
        lines = ["# %s" % name[:-3], "", "[Index](README.md) · from `%s`" % source.path, ""]
        if source.intro:
            lines += [prose(" ".join(source.intro)), ""]
        for entry in entries:
            lines += getattr(self, "entry_" + entry.kind)(entry, name)
        return "\n".join(lines).rstrip("\n") + "\n"

    def heading(self, entry):
        lines = ["## `%s`" % entry.name, ""]
        facts = [KIND_TITLES[entry.kind]]
        flags = [flag for flag in entry.attributes.flags() if flag not in ("object",)]
        if flags:
            facts.append("(%s)" % ", ".join(flags))
        if entry.attributes.get("uuid"):
            facts.append("`{%s}`" % entry.attributes.get("uuid"))
        lines += [" ".join(facts), ""]
        if entry.attributes.help():
            lines += [prose(entry.attributes.help()), ""]
        if entry.notes:
            lines += ["> " + prose(" ".join(entry.notes)), ""]
        return lines

    def entry_interface(self, entry, page):
        lines = self.heading(entry)
        if entry.base:
            lines += ["Extends %s." % self.type_link(entry.base, page), ""]
        lines += self.members(entry, page, events=False)
        return lines

    def entry_dispinterface(self, entry, page):
        lines = self.heading(entry)
        events = any(item[2] == entry.name and item[0].has("source")
                     for other in self.library.documented() if other.kind == "coclass" for item in other.implements)
        events = events or entry.name.endswith("Events_dispatch")
        if events:
            lines += ["A script receives these as events.", ""]
        lines += self.members(entry, page, events=events)
        return lines

    def groups(self, entry):
        """Members in order, the accessors of one property under one entry."""
        groups = []
        by_name = {}
        for member in entry.members:
            key = member.name if member.accessor() else None
            if key and key in by_name:
                by_name[key].append(member)
                continue
            group = [member]
            groups.append(group)
            if key:
                by_name[key] = group
        return groups

    def members(self, entry, page, events):
        groups = self.groups(entry)
        if not groups:
            return ["No members.", ""]
        lines = ["| Member | Kind | Help |", "|---|---|---|"]
        for group in groups:
            heading = "`%s.%s`" % (entry.name, group[0].name)
            lines.append("| [%s](#%s) | %s | %s |" % (group[0].name, anchor(heading), self.member_kind(group, events),
                                                     cell(prose(self.group_help(group)))))
        lines.append("")
        for group in groups:
            lines += self.member(entry, group, page, events)
        return lines

    def member_kind(self, group, events):
        accessors = [member.accessor() for member in group]
        if not group[0].is_method:
            return "Property"
        if accessors[0] is None:
            return "Event" if events else "Method"
        modes = []
        if "propget" in accessors:
            modes.append("read")
        if "propput" in accessors or "propputref" in accessors:
            modes.append("write")
        return "Property (%s)" % ", ".join(modes)

    def group_help(self, group):
        for member in group:
            if member.attributes.help():
                return member.attributes.help()
        for member in group:
            if member.notes:
                return " ".join(member.notes)
        return ""

    def member(self, entry, group, page, events):
        lines = ["### `%s.%s`" % (entry.name, group[0].name), ""]
        lines += [self.member_kind(group, events), ""]
        for member in group:
            accessor = member.accessor()
            kind = "method" if accessor is None and member.is_method else "property"
            label = {"propget": "Read: ", "propput": "Write: ", "propputref": "Write (Set): "}.get(accessor, "")
            signature = script_signature(member, kind) if accessor != "propput" and accessor != "propputref" \
                else "%s = %s" % (member.name, script_type(member.parameters[-1].type) if member.parameters else "?")
            lines += ["%s`%s`" % (label, signature), "", "```idl", idl_signature(member), "```", ""]
            if member.attributes.help():
                lines += [prose(member.attributes.help()), ""]
            if member.notes:
                lines += ["> " + prose(" ".join(member.notes)), ""]
            if member.parameters:
                lines += ["| Parameter | Type | Passing |", "|---|---|---|"]
                for parameter in member.parameters:
                    lines.append("| `%s` | `%s`%s | %s |" % (parameter.name, cell(parameter.type),
                                                            self.see(parameter.type, page), cell(direction(parameter))))
                lines.append("")
        return lines

    def entry_coclass(self, entry, page):
        lines = self.heading(entry)
        lines += ["| Interface | Role |", "|---|---|"]
        for attributes, kind, name in entry.implements:
            role = []
            if attributes.has("default"):
                role.append("default")
            role.append("events" if attributes.has("source") else "implemented")
            lines.append("| %s | %s |" % (self.type_link(name, page), ", ".join(role)))
        lines.append("")
        sources = [name for attributes, _, name in entry.implements if attributes.has("source")]
        for name in sources:
            events = self.library.find(name)
            if events is not None and events.members:
                lines += ["Events: " + ", ".join("[%s](%s#%s)" % (m.name, "" if self.where[name] == page
                                                                 else self.where[name],
                                                                 anchor("`%s.%s`" % (name, m.name)))
                                                for m in events.members) + ".", ""]
        return lines

    def entry_enum(self, entry, page):
        lines = self.heading(entry)
        lines += ["| Constant | Value | Help |", "|---|---|---|"]
        for constant in entry.constants:
            value = constant.literal if constant.literal and re.fullmatch(r"-?(0[xX][0-9A-Fa-f]+|\d+)",
                                                                          constant.literal) else str(constant.value)
            lines.append("| `%s` | %s | %s |" % (constant.name, value, cell(prose(" ".join(constant.notes)))))
        lines.append("")
        return lines

    def entry_struct(self, entry, page):
        lines = self.heading(entry)
        lines += ["| Field | Type | Help |", "|---|---|---|"]
        for member in entry.members:
            lines.append("| `%s` | `%s` | %s |" % (member.name, cell(member.return_type),
                                                  cell(prose(member.attributes.help() or " ".join(member.notes)))))
        lines.append("")
        return lines

    def entry_alias(self, entry, page):
        return self.heading(entry) + ["Stands for `%s`." % entry.alias_of, ""]


def generate(root, idl):
    return Writer(read_library(root, idl)).render()


def main(argv=None):
    options = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    options.add_argument("--root", required=True, help="the folder the IDL's include paths start from")
    options.add_argument("--idl", required=True, help="the library's IDL, relative to --root")
    action = options.add_mutually_exclusive_group(required=True)
    action.add_argument("--out", help="the folder to write the pages to")
    action.add_argument("--check", help="the folder whose pages must match the IDL")
    arguments = options.parse_args(argv)
    try:
        files = generate(arguments.root, arguments.idl)
    except IdlError as error:
        print("idl_reference: %s" % error, file=sys.stderr)
        return 1
    folder = arguments.out or arguments.check
    present = set(n for n in os.listdir(folder) if n.endswith(".md")) if os.path.isdir(folder) else set()
    if arguments.check:
        problems = ["%s is missing" % n for n in sorted(set(files) - present)]
        problems += ["%s is no longer made from the IDL" % n for n in sorted(present - set(files))]
        for name in sorted(set(files) & present):
            with open(os.path.join(folder, name), encoding="utf-8") as handle:
                if handle.read() != files[name]:
                    problems.append("%s differs from what the IDL makes" % name)
        for problem in problems:
            print("idl_reference: %s/%s" % (folder, problem), file=sys.stderr)
        if problems:
            print("idl_reference: rebuild to regenerate the reference, then commit it", file=sys.stderr)
        return 1 if problems else 0
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        path = os.path.join(folder, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as handle:
                old = handle.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)
    for name in present - set(files):
        os.remove(os.path.join(folder, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
