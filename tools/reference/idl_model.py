"""Reads the module's IDL (a root file and every fragment it #includes) into a
model of the type library: interfaces, dispinterfaces, coclasses, enumerations,
structures and aliases, with their attributes, help strings and the comments
written beside them.

Only what lies inside the `library` block is part of the type library; the rest
is read (so its syntax is checked) and marked as outside. Anything the reader
does not understand stops it with the file and line, so that a new construct
cannot silently drop out of the reference.
"""

import os
import re

# -- tokens -------------------------------------------------------------------

_TOKEN = re.compile(
    r"""(?P<space>[ \t\r\f\v]+)
      | (?P<newline>\n)
      | (?P<line_comment>//[^\n]*)
      | (?P<block_comment>/\*.*?\*/)
      | (?P<directive>^[ \t]*\#[^\n]*)
      | (?P<string>"(?:[^"\\\n]|\\.)*")
      | (?P<number>0[xX][0-9A-Fa-f]+[uUlL]*|\d+(?:\.\d+)?[uUlL]*)
      | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
      | (?P<punct>[{}()\[\];,:=*<>|&~+\-/.^%!?])
    """,
    re.VERBOSE | re.DOTALL | re.MULTILINE,
)


class IdlError(Exception):
    pass


class Token:
    __slots__ = ("kind", "text", "source", "line", "start", "end")

    def __init__(self, kind, text, source, line, start, end):
        self.kind, self.text, self.source, self.line, self.start, self.end = kind, text, source, line, start, end

    def where(self):
        return "%s:%d" % (self.source.path, self.line)

    def __repr__(self):
        return "Token(%s %r %s)" % (self.kind, self.text, self.where())


class Source:
    """One IDL file: its path relative to the root folder and its text."""

    def __init__(self, path, text):
        self.path, self.text = path, text
        self.intro = []  # the comment lines that open the file


def _comment_text(token):
    text = token.text
    if text.startswith("//"):
        return text[2:].strip()
    return " ".join(line.strip(" *") for line in text[2:-2].splitlines()).strip()


def tokenize(source, root, stack=()):
    """The tokens of `source`, with every #include replaced by the included file's tokens."""
    tokens = []
    text, position, line = source.text, 0, 1
    opening = True  # still in the comment lines that open the file
    while position < len(text):
        match = _TOKEN.match(text, position)
        if not match:
            raise IdlError("%s:%d: cannot read %r" % (source.path, line, text[position:position + 20]))
        kind, value = match.lastgroup, match.group()
        if kind == "newline":
            if opening and tokens == [] and text[match.end():match.end() + 1] == "\n":
                opening = False
            line += 1
        elif kind == "space":
            pass
        elif kind == "directive":
            include = re.match(r'\s*#\s*include\s+"([^"]+)"\s*$', value)
            if not include:
                raise IdlError("%s:%d: unsupported directive %r" % (source.path, line, value.strip()))
            tokens.extend(tokenize(load_source(root, include.group(1), stack + (source.path,)), root,
                                   stack + (source.path,)))
            opening = False
        elif kind in ("line_comment", "block_comment") and opening and not tokens:
            source.intro.append(_comment_text(Token(kind, value, source, line, 0, 0)))
        else:
            opening = False
            tokens.append(Token(kind, value, source, line, match.start(), match.end()))
        if kind == "block_comment":
            line += value.count("\n")
        position = match.end()
    return tokens


def load_source(root, path, stack=()):
    if path in stack:
        raise IdlError("%s includes itself through %s" % (path, " -> ".join(stack)))
    full = os.path.join(root, path)
    try:
        with open(full, encoding="utf-8") as handle:
            return Source(path, handle.read())
    except OSError as error:
        where = stack[-1] if stack else "command line"
        raise IdlError("%s: cannot read %s: %s" % (where, path, error.strerror))


# -- model --------------------------------------------------------------------


class Attributes:
    """An attribute list: [name, name(argument), ...] in order."""

    def __init__(self, items=()):
        self.items = list(items)  # (name, raw argument text or None)

    def has(self, name):
        return any(item[0] == name for item in self.items)

    def get(self, name):
        for key, value in self.items:
            if key == name:
                return value
        return None

    def help(self):
        value = self.get("helpstring")
        return unquote(value) if value is not None else ""

    def flags(self):
        return [name for name, value in self.items if value is None]


def unquote(raw):
    raw = raw.strip()
    if len(raw) >= 2 and raw[0] == raw[-1] == '"':
        return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), raw[1:-1])
    return raw


class Parameter:
    def __init__(self, name, type_text, attributes):
        self.name, self.type, self.attributes = name, type_text, attributes


class Member:
    """A method, property accessor, dispinterface property, event, or structure field."""

    def __init__(self, name, attributes, return_type, parameters, notes, where, is_method=True):
        self.name, self.attributes, self.return_type = name, attributes, return_type
        self.parameters, self.notes, self.where, self.is_method = parameters, notes, where, is_method

    def accessor(self):
        for flag in ("propget", "propput", "propputref"):
            if self.attributes.has(flag):
                return flag
        return None


class Constant:
    def __init__(self, name, value, literal, notes):
        self.name, self.value, self.literal, self.notes = name, value, literal, notes


class TypeEntry:
    """One entity of the library. kind: interface, dispinterface, coclass, enum, struct, alias."""

    def __init__(self, kind, name, attributes, source, notes, in_library):
        self.kind, self.name, self.attributes, self.source = kind, name, attributes, source
        self.notes, self.in_library = notes, in_library
        self.base = None
        self.members = []      # Member
        self.constants = []    # Constant
        self.implements = []   # (Attributes, kind, name) of a coclass
        self.alias_of = None
        self.used_by_library = False

    def named_types(self):
        """Every name this type's declarations mention."""
        texts = [self.base or "", self.alias_of or ""] + [name for _, _, name in self.implements]
        for member in self.members:
            texts.append(member.return_type)
            texts += [parameter.type for parameter in member.parameters]
        return set(word for text in texts for word in re.findall(r"[A-Za-z_]\w*", text))


class Library:
    def __init__(self):
        self.name, self.attributes = None, Attributes()
        self.types = []
        self.sources = []  # every Source read, in the order first met

    def documented(self):
        """What the type library holds: the library block, and what it uses from outside it."""
        return [entry for entry in self.types if entry.in_library or entry.used_by_library]

    def find(self, name):
        for entry in self.documented():
            if entry.name == name:
                return entry
        return None

    def mark_used(self):
        """widl carries a type defined outside the library block into the library when a
        type inside names it (a base, a parameter, an implemented interface)."""
        outside = {entry.name: entry for entry in self.types if not entry.in_library}
        pending = [entry for entry in self.types if entry.in_library]
        while pending:
            for name in pending.pop().named_types():
                used = outside.pop(name, None)
                if used is not None:
                    used.used_by_library = True
                    pending.append(used)


# -- parser -------------------------------------------------------------------

_OPERATORS = {"+", "-", "*", "/", "%", "|", "&", "^", "~", "<", ">", "(", ")"}


class Parser:
    def __init__(self, tokens):
        self.tokens, self.index = tokens, 0
        self.library = Library()
        self.constants = {}

    # Plumbing: comments are kept in the stream; `peek` and `take` skip them.
    def _skip(self):
        while self.index < len(self.tokens) and self.tokens[self.index].kind in ("line_comment", "block_comment"):
            self.index += 1

    def peek(self, ahead=0):
        index = self.index
        while index < len(self.tokens):
            if self.tokens[index].kind not in ("line_comment", "block_comment"):
                if ahead == 0:
                    return self.tokens[index]
                ahead -= 1
            index += 1
        return None

    def take(self, expected=None):
        self._skip()
        if self.index >= len(self.tokens):
            last = self.tokens[-1] if self.tokens else None
            raise IdlError("%s: unexpected end of input%s" % (last.where() if last else "input",
                                                               ", expected %r" % expected if expected else ""))
        token = self.tokens[self.index]
        if expected is not None and token.text != expected:
            raise IdlError("%s: expected %r, found %r" % (token.where(), expected, token.text))
        self.index += 1
        return token

    def at(self, text):
        token = self.peek()
        return token is not None and token.text == text

    def leading_notes(self):
        """Comments on their own lines right before the next token, with no blank line between."""
        index = self.index
        notes = []
        next_token = self.peek()
        if next_token is None:
            return notes
        line = next_token.line
        scan = index
        collected = []
        while scan < len(self.tokens) and self.tokens[scan] is not next_token:
            collected.append(self.tokens[scan])
            scan += 1
        previous = self.tokens[index - 1] if index > 0 else None
        for comment in reversed(collected):
            end_line = comment.line + comment.text.count("\n")
            if end_line != line - 1 or (previous is not None and previous.line == comment.line
                                         and previous.source is comment.source):
                break
            notes.insert(0, _comment_text(comment))
            line = comment.line
        return notes

    def trailing_notes(self, last):
        """Comments on the same line as `last`, right after it."""
        notes = []
        index = self.index
        while index < len(self.tokens) and self.tokens[index].kind in ("line_comment", "block_comment"):
            comment = self.tokens[index]
            if comment.line != last.line or comment.source is not last.source:
                break
            notes.append(_comment_text(comment))
            index += 1
        return notes

    def raw(self, first, last):
        if first.source is not last.source:
            raise IdlError("%s: a construct spans two files" % first.where())
        return first.source.text[first.start:last.end]

    # Grammar.
    def attributes(self):
        if not self.at("["):
            return Attributes()
        self.take("[")
        items = []
        while not self.at("]"):
            name = self.take()
            if name.kind != "name":
                raise IdlError("%s: expected an attribute, found %r" % (name.where(), name.text))
            argument = None
            if self.at("("):
                opening = self.take("(")
                depth, last = 1, opening
                while depth:
                    last = self.take()
                    depth += {"(": 1, ")": -1}.get(last.text, 0)
                argument = self.raw(opening, last)[1:-1].strip()
            items.append((name.text, argument))
            if not self.at("]"):
                self.take(",")
        self.take("]")
        return Attributes(items)

    def parse(self):
        self.top_level(in_library=False, closing=None)
        if self.library.name is None:
            raise IdlError("no library block found")
        self.library.mark_used()
        return self.library

    def note_source(self, source):
        if source not in self.library.sources:
            self.library.sources.append(source)

    def top_level(self, in_library, closing):
        while True:
            token = self.peek()
            if token is None:
                if closing:
                    raise IdlError("the library block is not closed")
                return
            if closing and token.text == closing:
                self.take(closing)
                if self.at(";"):
                    self.take(";")
                return
            notes = self.leading_notes()
            self.note_source(token.source)
            if token.text in ("import", "importlib", "cpp_quote"):
                self.skip_statement()
                continue
            attributes = self.attributes()
            keyword = self.take()
            if keyword.text == "library":
                if in_library:
                    raise IdlError("%s: a library inside a library" % keyword.where())
                self.library.name = self.take().text
                self.library.attributes = attributes
                self.take("{")
                self.top_level(in_library=True, closing="}")
            elif keyword.text == "interface":
                self.interface(attributes, notes, in_library)
            elif keyword.text == "dispinterface":
                self.dispinterface(attributes, notes, in_library)
            elif keyword.text == "coclass":
                self.coclass(attributes, notes, in_library)
            elif keyword.text == "typedef":
                self.typedef(notes, in_library)
            elif keyword.text == "enum":
                self.enum(attributes, notes, in_library, typedef=False)
            else:
                raise IdlError("%s: %r is not understood here" % (keyword.where(), keyword.text))

    def skip_statement(self):
        """import "a", "b"; importlib("x"); cpp_quote("...") with or without its ';'."""
        keyword = self.take()
        depth = 0
        while True:
            token = self.take()
            depth += {"(": 1, ")": -1}.get(token.text, 0)
            if token.text == ";" and depth == 0:
                return
            if token.text == ")" and depth == 0 and keyword.text == "cpp_quote":
                if self.at(";"):
                    self.take(";")
                return

    def interface(self, attributes, notes, in_library):
        name = self.take()
        if self.at(";"):  # a forward declaration
            self.take(";")
            return
        entry = TypeEntry("interface", name.text, attributes, name.source, notes, in_library)
        if self.at(":"):
            self.take(":")
            entry.base = self.take().text
        self.take("{")
        while not self.at("}"):
            entry.members.append(self.member())
        self.take("}")
        if self.at(";"):
            self.take(";")
        self.library.types.append(entry)

    def dispinterface(self, attributes, notes, in_library):
        name = self.take()
        if self.at(";"):
            self.take(";")
            return
        entry = TypeEntry("dispinterface", name.text, attributes, name.source, notes, in_library)
        self.take("{")
        section = None
        while not self.at("}"):
            if self.peek().text in ("properties", "methods") and self.peek(1).text == ":":
                section = self.take().text
                self.take(":")
                continue
            if section is None:
                raise IdlError("%s: a dispinterface member outside properties: or methods:" % self.peek().where())
            entry.members.append(self.member(is_method=(section == "methods")))
        self.take("}")
        if self.at(";"):
            self.take(";")
        self.library.types.append(entry)

    def member(self, is_method=True):
        notes = self.leading_notes()
        first = self.peek()
        attributes = self.attributes()
        words = []
        while not self.at("(") and not self.at(";"):
            words.append(self.take())
        if not words:
            raise IdlError("%s: a member without a name" % first.where())
        name = words[-1]
        if name.kind != "name":
            raise IdlError("%s: expected a member name, found %r" % (name.where(), name.text))
        return_type = self.raw(words[0], words[-2]) if len(words) > 1 else ""
        parameters = []
        if self.at("("):
            if not is_method:
                raise IdlError("%s: a property with parameters" % name.where())
            self.take("(")
            while not self.at(")"):
                parameters.append(self.parameter())
                if not self.at(")"):
                    self.take(",")
            self.take(")")
        elif is_method and len(words) > 1:
            raise IdlError("%s: a method without a parameter list" % name.where())
        if is_method and not self.at(";"):
            raise IdlError("%s: expected ';' after %s" % (self.peek().where(), name.text))
        last = self.take(";")
        notes = notes + self.trailing_notes(last)
        if not is_method:
            parameters = []
        return Member(name.text, attributes, return_type, parameters, notes, name.where(), is_method)

    def parameter(self):
        attributes = self.attributes()
        words = []
        depth = 0
        while depth or not (self.at(",") or self.at(")")):
            token = self.take()
            depth += {"(": 1, ")": -1}.get(token.text, 0)
            words.append(token)
        if words and words[-1].text == "]" and len(words) >= 2 and words[-2].text == "[":
            array = True
            words = words[:-2]
        else:
            array = False
        if len(words) == 1 and words[0].text == "void":
            raise IdlError("%s: write an empty parameter list as ()" % words[0].where())
        if len(words) < 2 or words[-1].kind != "name":
            where = words[0].where() if words else self.peek().where()
            raise IdlError("%s: a parameter needs a type and a name" % where)
        type_text = self.raw(words[0], words[-2]) + ("[]" if array else "")
        return Parameter(words[-1].text, type_text, attributes)

    def coclass(self, attributes, notes, in_library):
        name = self.take()
        entry = TypeEntry("coclass", name.text, attributes, name.source, notes, in_library)
        self.take("{")
        while not self.at("}"):
            item_attributes = self.attributes()
            kind = self.take()
            if kind.text not in ("interface", "dispinterface"):
                raise IdlError("%s: a coclass lists interfaces, found %r" % (kind.where(), kind.text))
            entry.implements.append((item_attributes, kind.text, self.take().text))
            self.take(";")
        self.take("}")
        if self.at(";"):
            self.take(";")
        self.library.types.append(entry)

    def typedef(self, notes, in_library):
        attributes = self.attributes()
        keyword = self.peek()
        if keyword.text == "enum":
            self.take()
            self.enum(attributes, notes, in_library, typedef=True)
        elif keyword.text == "struct":
            self.take()
            self.struct(attributes, notes, in_library)
        else:
            words = []
            while not self.at(";"):
                words.append(self.take())
            self.take(";")
            if len(words) < 2 or words[-1].kind != "name":
                raise IdlError("%s: a typedef needs a type and a name" % keyword.where())
            entry = TypeEntry("alias", words[-1].text, attributes, keyword.source, notes, in_library)
            entry.alias_of = self.raw(words[0], words[-2])
            self.library.types.append(entry)

    def enum(self, attributes, notes, in_library, typedef):
        tag = None
        if self.peek().kind == "name":
            tag = self.take()
        opening = self.take("{")
        entry = TypeEntry("enum", tag.text if tag else None, attributes, opening.source, notes, in_library)
        next_value = 0
        while not self.at("}"):
            constant_notes = self.leading_notes()
            name = self.take()
            if name.kind != "name":
                raise IdlError("%s: expected an enumeration member, found %r" % (name.where(), name.text))
            last = name
            literal = None
            if self.at("="):
                self.take("=")
                words = []
                while not (self.at(",") or self.at("}")):
                    words.append(self.take())
                if not words:
                    raise IdlError("%s: %s has no value" % (name.where(), name.text))
                last = words[-1]
                literal = self.raw(words[0], words[-1])
                value = self.evaluate(words, name)
            else:
                value = next_value
            if self.at(","):
                last = self.take(",")
            constant_notes = constant_notes + self.trailing_notes(last)
            value = to_int32(value)
            self.constants[name.text] = value
            entry.constants.append(Constant(name.text, value, literal, [unquote(note) for note in constant_notes]))
            next_value = value + 1
        self.take("}")
        if typedef:
            alias = self.take()
            entry.name = alias.text
        if entry.name is None:
            raise IdlError("%s: an enumeration without a name" % opening.where())
        self.take(";")
        self.library.types.append(entry)

    def evaluate(self, words, name):
        parts = []
        for word in words:
            if word.kind == "number":
                parts.append(str(int(word.text.rstrip("uUlL"), 0)))
            elif word.kind == "name":
                if word.text not in self.constants:
                    raise IdlError("%s: %s is not a known constant" % (word.where(), word.text))
                parts.append("(%d)" % self.constants[word.text])
            elif word.text in _OPERATORS:
                parts.append(word.text)
            else:
                raise IdlError("%s: cannot compute the value of %s" % (name.where(), name.text))
        expression = " ".join(parts).replace("< <", "<<").replace("> >", ">>").replace("/", "//")
        try:
            return eval(expression, {"__builtins__": {}}, {})  # only numbers and operators reach here
        except Exception:
            raise IdlError("%s: cannot compute the value of %s" % (name.where(), name.text))

    def struct(self, attributes, notes, in_library):
        tag = self.take() if self.peek().kind == "name" else None
        self.take("{")
        entry = TypeEntry("struct", tag.text if tag else None, attributes, self.peek().source, notes, in_library)
        while not self.at("}"):
            entry.members.append(self.member(is_method=False))
        self.take("}")
        entry.name = self.take().text
        self.take(";")
        self.library.types.append(entry)


def to_int32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def read_library(root, path):
    """The model of the type library whose IDL starts at `path` (relative to `root`)."""
    source = load_source(root, path)
    tokens = tokenize(source, root)
    parser = Parser(tokens)
    parser.note_source(source)
    return parser.parse()
