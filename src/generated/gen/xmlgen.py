#!/usr/bin/env python3
"""Generates the XML record classes of one file format from its description (*.xfmt).

    xmlgen.py FORMAT.xfmt OUTPUT_DIR   writes OUTPUT_DIR/<namespace>.h and .cpp

Description lines (indented lines belong to the class or shape above them):
    namespace NAME
    shape NAME [text]                      members shared by several classes
    class PATH [root=ELEMENT] [all|text] [refuse-empty] [base=PATH] [shape=NAME]
      attr NAME TYPE OCC [default=V] [range=MIN..MAX]
      elem NAME TYPE OCC                   simple child element
      elems NAME TYPE MIN..MAX             repeated simple child element
      child NAME CLASS OCC                 single child record
      list NAME CLASS MIN..MAX             repeated child record
      text NAME TYPE OCC                   the element's text ("$" = the element's name)
TYPE is string, int, bool or float; OCC is "1" (mandatory) or "?" (optional); MAX may be "*".
"""

import os
import sys

CPP_TYPES = {"string": "std::wstring", "int": "int", "bool": "bool", "float": "float"}
ZERO = {"string": "", "int": "0", "bool": "false", "float": "0.0f"}


class Member:
    def __init__(self, kind, name, type_, occurs, options):
        self.kind = kind          # attr, elem, elems, child, list, text
        self.name = name
        self.type = type_         # simple type name, or record class path
        self.mandatory = occurs == "1"
        self.min = 0
        self.max = None
        if kind in ("elems", "list"):
            low, high = occurs.split("..")
            self.min = int(low)
            self.max = None if high == "*" else int(high)
        self.default = options.get("default")
        self.range = None
        if "range" in options:
            low, high = options["range"].split("..")
            self.range = (low, high)
        self.order_kind = None    # position in an xs:all group

    @property
    def simple(self):
        return self.kind in ("attr", "elem", "text")

    def cpp_type(self):
        return CPP_TYPES[self.type]

    def param_type(self):
        return "const std::wstring&" if self.type == "string" else self.cpp_type()

    def getter_type(self):
        return "const std::wstring&" if self.type == "string" else self.cpp_type()

    def default_literal(self):
        if self.default is None:
            return None
        if self.type == "string":
            return 'L"%s"' % self.default
        if self.type == "float":
            return "%sf" % self.default
        return self.default


class Klass:
    def __init__(self, path, options, flags):
        self.path = path          # e.g. c_CommandType::c_DynamicAttribute
        self.short = path.split("::")[-1]
        self.element = self.short[2:] if self.short.startswith("c_") else self.short
        self.root = options.get("root")
        self.base = options.get("base")
        self.shape = options.get("shape")
        self.all = "all" in flags
        self.text = "text" in flags
        self.refuse_empty = "refuse-empty" in flags
        self.members = []
        self.nested = []

    @property
    def parent_path(self):
        return "::".join(self.path.split("::")[:-1])


def parse(path):
    namespace = None
    shapes = {}
    classes = []
    current = None
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        words = line.split()
        options = dict(w.split("=", 1) for w in words[1:] if "=" in w)
        flags = [w for w in words[1:] if "=" not in w]
        if not line[0].isspace():
            if words[0] == "namespace":
                namespace = words[1]
            elif words[0] == "shape":
                current = Klass("c_" + words[1], options, flags[1:])
                shapes[words[1]] = current
            elif words[0] == "class":
                current = Klass(words[1], options, flags[1:])
                classes.append(current)
            else:
                sys.exit("%s:%d: unknown line" % (path, number))
            continue
        if len(words) < 4 or words[0] not in ("attr", "elem", "elems", "child", "list", "text"):
            sys.exit("%s:%d: bad member" % (path, number))
        current.members.append(Member(words[0], words[1], words[2], words[3], options))
    for klass in classes:
        if klass.shape:
            shape = shapes[klass.shape]
            klass.text = klass.text or shape.text
            for m in shape.members:
                copy = Member(m.kind, m.name, m.type, "1" if m.mandatory else "?", {})
                copy.default, copy.range, copy.min, copy.max = m.default, m.range, m.min, m.max
                if copy.name == "$":
                    copy.name = klass.element
                klass.members.append(copy)
        if klass.all:
            for index, m in enumerate(x for x in klass.members if x.kind != "attr"):
                m.order_kind = index
    by_path = {k.path: k for k in classes}
    top = []
    for klass in classes:
        if klass.parent_path:
            by_path[klass.parent_path].nested.append(klass)
        else:
            top.append(klass)
    return namespace, classes, top, by_path


def attrs(k):
    return [m for m in k.members if m.kind == "attr"]


def children(k):
    return [m for m in k.members if m.kind != "attr"]


def element_names(k):
    return [m.name for m in children(k) if m.kind != "text"]


class Writer:
    def __init__(self):
        self.lines = []

    def __call__(self, text="", indent=0):
        for line in text.split("\n"):
            self.lines.append(("    " * indent + line) if line else "")

    def text(self):
        return "\n".join(self.lines) + "\n"


# ---------------------------------------------------------------- header

def declare_class(out, k, by_path, depth):
    i = depth
    if k.base:
        out("class %s : public %s {" % (k.short, k.base), i)
    else:
        out("class %s {" % k.short, i)
    out("public:", i)
    for nested in k.nested:
        declare_class(out, nested, by_path, depth + 1)
        out()
    if k.root:
        out('static constexpr const char* k_element_name = "%s";' % k.root, i + 1)
    if not k.base:
        out("static const lmx::c_event_map attr_event_map[];", i + 1)
        out("static const lmx::c_event_map elem_event_map[];", i + 1)
    if k.all:
        kinds = ", ".join("e_%s" % m.name for m in children(k))
        out("// Kinds of the children, in the order of the group.", i + 1)
        out("enum e_order { %s };" % kinds, i + 1)
    out()
    out("%s();" % k.short, i + 1)
    out("%s(const %s& other);" % (k.short, k.short), i + 1)
    out("%s& operator=(const %s& other);" % (k.short, k.short), i + 1)
    out("%s~%s()%s;" % ("" if k.base else "virtual ", k.short, " override" if k.base else ""), i + 1)
    out("void swap(%s& other);" % k.short, i + 1)
    if not k.base:
        out("void init();", i + 1)
        out("bool is_occurs_ok() const;", i + 1)
        out()
        for m in k.members:
            declare_accessors(out, k, m, i + 1)
        if k.all:
            out("std::size_t sizeorder() const { return m_order_size; }", i + 1)
            out("e_order getorder(std::size_t position) const { return m_order[position]; }", i + 1)
            out("int getorder(e_order kind) const;", i + 1)
            out()
    if k.root:
        out("lmx::elmx_error unmarshal(lmx::c_xml_reader& reader);", i + 1)
    out("lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const std::string& name);", i + 1)
    out("lmx::elmx_error marshal(lmx::c_xml_writer& writer, const std::string& name) const;", i + 1)
    if not k.base:
        out("lmx::elmx_error unmarshal_attributes(lmx::c_xml_reader& reader, const std::string& name);", i + 1)
        out("lmx::elmx_error unmarshal_body(lmx::c_xml_reader& reader, const std::string& name);", i + 1)
        out("void marshal_attributes(lmx::c_xml_writer& writer) const;", i + 1)
        out("lmx::elmx_error marshal_child_elements(lmx::c_xml_writer& writer) const;", i + 1)
        out()
        out("private:", i)
        if k.all:
            out("void add_order(e_order kind);", i + 1)
            out("void remove_order(e_order kind);", i + 1)
        for m in k.members:
            declare_storage(out, m, i + 1)
        if k.all:
            out("std::array<e_order, %d> m_order{};" % len(children(k)), i + 1)
            out("std::size_t m_order_size = 0;", i + 1)
    out("};", i)


def declare_storage(out, m, i):
    if m.simple:
        default = m.default_literal()
        init = (" = %s" % default) if default else ("{}")
        out("%s m_%s%s;" % (m.cpp_type(), m.name, init), i)
        if m.order_kind is None:
            out("bool m_%s_isset = false;" % m.name, i)
    elif m.kind == "elems":
        out("std::vector<%s> m_%s;" % (m.cpp_type(), m.name), i)
    elif m.kind == "child":
        out("%s m_%s;" % (m.type, m.name), i)
        if m.order_kind is None:
            out("bool m_%s_isset = false;" % m.name, i)
    elif m.kind == "list":
        out("std::vector<std::unique_ptr<%s>> m_%s;" % (m.type, m.name), i)


def declare_accessors(out, k, m, i):
    n = m.name
    if m.simple:
        in_all = m.order_kind is not None
        if not m.mandatory:
            if in_all:
                out("bool isset_%s() const { return getorder(e_%s) >= 0; }" % (n, n), i)
            else:
                out("bool isset_%s() const { return m_%s_isset; }" % (n, n), i)
        out("%s get_%s() const { return m_%s; }" % (m.getter_type(), n, n), i)
        mark = "add_order(e_%s)" % n if in_all else "m_%s_isset = true" % n
        out("int set_%s(%s value)" % (n, m.param_type()), i)
        out("{", i)
        out("m_%s = value;" % n, i + 1)
        out("%s;" % mark, i + 1)
        out("return 0;", i + 1)
        out("}", i)
        if not m.mandatory:
            out("void unset_%s()" % n, i)
            out("{", i)
            out(("remove_order(e_%s);" % n) if in_all else ("m_%s_isset = false;" % n), i + 1)
            if m.default is not None:
                out("m_%s = %s;" % (n, m.default_literal()), i + 1)
            out("}", i)
    elif m.kind == "elems":
        out("std::size_t size_%s() const { return m_%s.size(); }" % (n, n), i)
        out("%s get_%s(std::size_t index) const { return m_%s[index]; }" % (m.getter_type(), n, n), i)
        out("int append_%s(%s value);" % (n, m.param_type()), i)
        out("void delete_%s(std::size_t index);" % n, i)
    elif m.kind == "child":
        t = m.type
        in_all = m.order_kind is not None
        mark = "add_order(e_%s)" % n if in_all else "m_%s_isset = true" % n
        if in_all:
            out("bool isset_%s() const { return getorder(e_%s) >= 0; }" % (n, n), i)
        else:
            out("bool isset_%s() const { return m_%s_isset; }" % (n, n), i)
        out("const %s& get_%s() const { return m_%s; }" % (t, n, n), i)
        out("%s& get_%s()" % (t, n), i)
        out("{", i)
        out("%s;" % mark, i + 1)
        out("return m_%s;" % n, i + 1)
        out("}", i)
        out("int assign_%s(const %s& record);" % (n, t), i)
        out("void unset_%s() { %s; }" % (n, ("remove_order(e_%s)" % n) if in_all else ("m_%s_isset = false" % n)), i)
    elif m.kind == "list":
        t = m.type
        out("std::size_t size_%s() const { return m_%s.size(); }" % (n, n), i)
        out("const %s& get_%s(std::size_t index) const { return *m_%s[index]; }" % (t, n, n), i)
        out("%s& get_%s(std::size_t index);" % (t, n), i)
        out("int append_%s();" % n, i)
        out("%s& back_%s() { return *m_%s.back(); }" % (t, n, n), i)
        out("int assign_%s(std::size_t index, const %s& record);" % (n, t), i)
        out("void delete_%s(std::size_t index);" % n, i)
    out()


def header(namespace, top, by_path, source):
    out = Writer()
    out("// Generated by xmlgen.py from %s; do not edit." % source)
    out("#pragma once")
    out()
    out("#include <array>")
    out("#include <cstddef>")
    out("#include <memory>")
    out("#include <string>")
    out("#include <vector>")
    out()
    out('#include "standin/lmx.h"')
    out()
    out("namespace %s {" % namespace)
    out()
    out("// The name of the document's root element.")
    out("extern const lmx::c_event_map global_event_map[];")
    out()
    for k in top:
        declare_class(out, k, by_path, 0)
        out()
    out("}")
    return out.text()


# ---------------------------------------------------------------- source

def qualified(k):
    return k.path


def name_constant(name):
    return "k_name_%s" % name


def read_value_code(out, m, target, text, error_name, i):
    """Converts the UTF-8 `text` into member storage `target`; returns on a bad value."""
    if m.type == "string":
        out("lmx::utf8_to_wide(%s, %s);" % (text, target), i)
        return
    if m.type == "int":
        if m.range:
            call = "lmx::parse_int(%s, value, %s, %s)" % (text, m.range[0], m.range[1])
        else:
            call = "lmx::parse_int(%s, value)" % text
        decl = "int value = 0;"
    elif m.type == "bool":
        call = "lmx::parse_bool(%s, value)" % text
        decl = "bool value = false;"
    else:
        if m.range:
            call = "lmx::parse_float(%s, value, %s, %s)" % (text, m.range[0], m.range[1])
        else:
            call = "lmx::parse_float(%s, value)" % text
        decl = "float value = 0.0f;"
    out("%s" % decl, i)
    out("if (lmx::elmx_error e = %s)" % call, i)
    out("return reader.error(e, %s);" % error_name, i + 1)
    out("%s = value;" % target, i)


def write_value_expr(m, value):
    return {"int": "lmx::format_int(%s)", "bool": "lmx::format_bool(%s)",
            "float": "lmx::format_float(%s)"}[m.type] % value


def define_class(out, k, by_path):
    q = qualified(k)
    s = k.short
    base = by_path.get(k.base) if k.base else None
    shape_of = base if base else k

    if not k.base:
        out("const lmx::c_event_map %s::attr_event_map[] = {" % k.path)
        for index, m in enumerate(attrs(k)):
            out('{"%s", %d},' % (m.name, index), 1)
        out("{nullptr, lmx::k_unknown_token},")
        out("};")
        out()
        out("const lmx::c_event_map %s::elem_event_map[] = {" % k.path)
        for index, name in enumerate(element_names(k)):
            out('{"%s", %d},' % (name, index), 1)
        out("{nullptr, lmx::k_unknown_token},")
        out("};")
        out()

    # Construction, copy, assignment, swap.
    out("%s::%s() = default;" % (q, s))
    out()
    if k.base:
        out("%s::%s(const %s& other) = default;" % (q, s, s))
    else:
        define_copy(out, k, q, s)
    out()
    out("%s& %s::operator=(const %s& other)" % (k.path, q, s))
    out("{")
    out("%s copy(other);" % k.path, 1)
    out("swap(copy);", 1)
    out("return *this;", 1)
    out("}")
    out()
    out("%s::~%s() = default;" % (q, s))
    out()
    out("void %s::swap(%s& other)" % (q, s))
    out("{")
    if k.base:
        out("%s::swap(other);" % k.base, 1)
    else:
        out("using std::swap;", 1)
        for m in k.members:
            if m.kind == "child":
                out("m_%s.swap(other.m_%s);" % (m.name, m.name), 1)
            else:
                out("swap(m_%s, other.m_%s);" % (m.name, m.name), 1)
            if (m.simple or m.kind == "child") and m.order_kind is None:
                out("swap(m_%s_isset, other.m_%s_isset);" % (m.name, m.name), 1)
        if k.all:
            out("swap(m_order, other.m_order);", 1)
            out("swap(m_order_size, other.m_order_size);", 1)
    out("}")
    out()

    if not k.base:
        define_init_and_check(out, k, q)
        define_list_accessors(out, k, q)
        if k.all:
            define_order(out, k, q)

    if k.root:
        out("lmx::elmx_error %s::unmarshal(lmx::c_xml_reader& reader)" % q)
        out("{")
        out("if (lmx::elmx_error e = reader.first_element())", 1)
        out("return e;", 2)
        out("if (reader.lookup(global_event_map) == lmx::k_unknown_token)", 1)
        out("return reader.error(lmx::ELMX_ELEMENT_NOT_FOUND, reader.name());", 2)
        out("return unmarshal(reader, %s);" % name_constant(k.root), 1)
        out("}")
        out()

    define_unmarshal_element(out, shape_of, q)
    define_marshal_element(out, shape_of, q)
    if not k.base:
        define_unmarshal_attributes(out, k, q)
        define_unmarshal_body(out, k, q)
        define_marshal_steps(out, k, q)

    for nested in k.nested:
        define_class(out, nested, by_path)


def define_copy(out, k, q, s):
    inits = []
    for m in k.members:
        if m.order_kind is not None:
            continue
        if m.simple:
            inits.append("m_%s(other.m_%s)" % (m.name, m.name))
            inits.append("m_%s_isset(%s)" % (m.name, "true" if m.mandatory else "other.m_%s_isset" % m.name))
        elif m.kind == "elems":
            inits.append("m_%s(other.m_%s)" % (m.name, m.name))
        elif m.kind == "child":
            inits.append("m_%s(other.m_%s)" % (m.name, m.name))
            inits.append("m_%s_isset(other.m_%s_isset)" % (m.name, m.name))
    out("%s::%s(const %s& other)" % (q, s, s))
    for index, init in enumerate(inits):
        out(("%s %s" % (":" if index == 0 else ",", init)), 1)
    out("{")
    for m in k.members:
        if m.kind == "list" and m.order_kind is None:
            out("for (const auto& record : other.m_%s) {" % m.name, 1)
            if m.max is not None:
                out("if (m_%s.size() >= %d)" % (m.name, m.max), 2)
                out("break;", 3)
            out("m_%s.push_back(std::make_unique<%s>(*record));" % (m.name, m.type), 2)
            out("}", 1)
    if k.all:
        out("// The copy replays the source's child order, so it gets the same order.", 1)
        out("for (std::size_t position = 0; position < other.m_order_size; ++position) {", 1)
        out("switch (other.m_order[position]) {", 2)
        for m in children(k):
            out("case e_%s:" % m.name, 2)
            if m.simple:
                out("set_%s(other.m_%s);" % (m.name, m.name), 3)
            elif m.kind == "child":
                out("assign_%s(other.m_%s);" % (m.name, m.name), 3)
            else:
                out("add_order(e_%s);" % m.name, 3)
                out("for (const auto& record : other.m_%s) {" % m.name, 3)
                out("append_%s();" % m.name, 4)
                out("back_%s() = *record;" % m.name, 4)
                out("}", 3)
            out("break;", 3)
        out("}", 2)
        out("}", 1)
    out("}")


def define_init_and_check(out, k, q):
    out("void %s::init()" % q)
    out("{")
    for m in k.members:
        if (m.simple or m.kind == "child") and m.order_kind is None:
            out("m_%s_isset = false;" % m.name, 1)
        if m.simple and m.default is not None:
            out("m_%s = %s;" % (m.name, m.default_literal()), 1)
    if k.all:
        out("m_order_size = 0;", 1)
    out("}")
    out()
    checks = []
    for m in k.members:
        if m.simple and m.mandatory:
            checks.append("m_%s_isset" % m.name)
        if m.kind in ("list", "elems"):
            if m.min > 0:
                checks.append("m_%s.size() >= %d" % (m.name, m.min))
            if m.max is not None:
                checks.append("m_%s.size() <= %d" % (m.name, m.max))
    out("bool %s::is_occurs_ok() const" % q)
    out("{")
    out("return %s;" % (" && ".join(checks) if checks else "true"), 1)
    out("}")
    out()


def define_list_accessors(out, k, q):
    for m in k.members:
        n = m.name
        mark = ("add_order(e_%s);" % n) if m.order_kind is not None else None
        if m.kind == "elems":
            out("int %s::append_%s(%s value)" % (q, n, m.param_type()))
            out("{")
            out("m_%s.push_back(value);" % n, 1)
            out("return 0;", 1)
            out("}")
            out()
            out("void %s::delete_%s(std::size_t index)" % (q, n))
            out("{")
            out("m_%s.erase(m_%s.begin() + static_cast<std::ptrdiff_t>(index));" % (n, n), 1)
            out("}")
            out()
        elif m.kind == "child":
            out("int %s::assign_%s(const %s& record)" % (q, n, m.type))
            out("{")
            out(mark or "m_%s_isset = true;" % n, 1)
            out("m_%s = record;" % n, 1)
            out("return 0;", 1)
            out("}")
            out()
        elif m.kind == "list":
            out("%s& %s::get_%s(std::size_t index)" % (m.type, q, n))
            out("{")
            if mark:
                out(mark, 1)
            out("while (m_%s.size() <= index)" % n, 1)
            out("m_%s.push_back(std::make_unique<%s>());" % (n, m.type), 2)
            out("return *m_%s[index];" % n, 1)
            out("}")
            out()
            out("int %s::append_%s()" % (q, n))
            out("{")
            if m.max is not None:
                out("if (m_%s.size() >= %d)" % (n, m.max), 1)
                out("return lmx::ELMX_OCCURRENCES_EXCEEDED;", 2)
            if mark:
                out(mark, 1)
            out("m_%s.push_back(std::make_unique<%s>());" % (n, m.type), 1)
            out("return 0;", 1)
            out("}")
            out()
            out("int %s::assign_%s(std::size_t index, const %s& record)" % (q, n, m.type))
            out("{")
            out("get_%s(index) = record;" % n, 1)
            out("return 0;", 1)
            out("}")
            out()
            out("void %s::delete_%s(std::size_t index)" % (q, n))
            out("{")
            out("m_%s.erase(m_%s.begin() + static_cast<std::ptrdiff_t>(index));" % (n, n), 1)
            out("}")
            out()


def define_order(out, k, q):
    out("int %s::getorder(e_order kind) const" % q)
    out("{")
    out("for (std::size_t position = 0; position < m_order_size; ++position) {", 1)
    out("if (m_order[position] == kind)", 2)
    out("return static_cast<int>(position);", 3)
    out("}", 1)
    out("return -1;", 1)
    out("}")
    out()
    out("void %s::add_order(e_order kind)" % q)
    out("{")
    out("if (getorder(kind) < 0)", 1)
    out("m_order[m_order_size++] = kind;", 2)
    out("}")
    out()
    out("void %s::remove_order(e_order kind)" % q)
    out("{")
    out("const int found = getorder(kind);", 1)
    out("if (found < 0)", 1)
    out("return;", 2)
    out("for (std::size_t position = static_cast<std::size_t>(found); position + 1 < m_order_size; ++position)", 1)
    out("m_order[position] = m_order[position + 1];", 2)
    out("--m_order_size;", 1)
    out("}")
    out()


def define_unmarshal_element(out, k, q):
    out("lmx::elmx_error %s::unmarshal(lmx::c_xml_reader& reader, const std::string& name)" % q)
    out("{")
    out("if (lmx::elmx_error e = unmarshal_attributes(reader, name))", 1)
    out("return e;", 2)
    if k.text:
        out("return unmarshal_body(reader, name);", 1)
        out("}")
        out()
        return
    empty = ("reader.error(lmx::ELMX_UNEXPECTED_EMPTY_ELEMENT, name)" if k.refuse_empty else "lmx::ELMX_OK")
    out("if (reader.is_empty_element())", 1)
    out("return %s;" % empty, 2)
    out("if (lmx::elmx_error e = reader.advance())", 1)
    out("return e;", 2)
    out("if (reader.is_end())", 1)
    out("return %s;" % empty, 2)
    out("if (lmx::elmx_error e = unmarshal_body(reader, name))", 1)
    out("return e;", 2)
    out("if (!reader.is_end())", 1)
    out("return reader.error(lmx::ELMX_BAD_END_OF_ELEMENT, name);", 2)
    out("return lmx::ELMX_OK;", 1)
    out("}")
    out()


def define_marshal_element(out, k, q):
    out("lmx::elmx_error %s::marshal(lmx::c_xml_writer& writer, const std::string& name) const" % q)
    out("{")
    out("writer.start_element(name.c_str());", 1)
    out("marshal_attributes(writer);", 1)
    if k.text:
        out("writer.end_start_tag_inline();", 1)
        out("if (lmx::elmx_error e = marshal_child_elements(writer))", 1)
        out("return e;", 2)
        out("writer.end_element_inline(name.c_str());", 1)
        out("return lmx::ELMX_OK;", 1)
        out("}")
        out()
        return
    out("writer.end_start_tag();", 1)
    out("if (lmx::elmx_error e = marshal_child_elements(writer))", 1)
    out("return e;", 2)
    out("writer.end_element(name.c_str());", 1)
    out("return lmx::ELMX_OK;", 1)
    out("}")
    out()


def define_unmarshal_attributes(out, k, q):
    out("lmx::elmx_error %s::unmarshal_attributes(lmx::c_xml_reader& reader, const std::string& name)" % q)
    out("{")
    out("lmx::elmx_error result = lmx::ELMX_OK;", 1)
    if attrs(k):
        out("std::string text;", 1)
    out("while (result == lmx::ELMX_OK && reader.next_attribute())", 1)
    out("result = [&]() -> lmx::elmx_error {", 2)
    out("switch (reader.lookup_attribute(attr_event_map)) {", 3)
    for index, m in enumerate(attrs(k)):
        out("case %d:" % index, 3)
        out("if (m_%s_isset)" % m.name, 4)
        out("return reader.error(lmx::ELMX_ATTRIBUTE_ALREADY_READ, name);", 5)
        out("if (reader.attribute_value(text) != lmx::ELMX_OK)", 4)
        out("return reader.error(lmx::ELMX_UNABLE_TO_READ_ATTRIBUTE_VALUE, name);", 5)
        out("{", 4)
        read_value_code(out, m, "m_%s" % m.name, "text", "name", 5)
        out("}", 4)
        out("m_%s_isset = true;" % m.name, 4)
        out("return lmx::ELMX_OK;", 4)
    out("default:", 3)
    out("if (reader.attribute_is_namespace_declaration() || reader.attribute_is_schema_instance())", 4)
    out("return lmx::ELMX_OK;", 5)
    out("return reader.error(lmx::ELMX_UNEXPECTED_ATTRIBUTE, name);", 4)
    out("}", 3)
    out("}();", 2)
    out("reader.end_attributes();", 1)
    out("return result;", 1)
    out("}")
    out()


def read_child_code(out, k, m, i):
    """Reads the child at the cursor into member m; the cursor ends on the child's end."""
    n = m.name
    if m.simple or m.kind == "elems":
        out("{", i)
        out("std::string text;", i + 1)
        out("if (lmx::elmx_error e = reader.read_text(text))", i + 1)
        out("return e;", i + 2)
        if m.kind == "elems":
            out("%s value{};" % m.cpp_type(), i + 1)
            read_value_code(out, m, "value", "text", name_constant(n), i + 1)
            out("m_%s.push_back(std::move(value));" % n, i + 1)
        else:
            read_value_code(out, m, "m_%s" % n, "text", name_constant(n), i + 1)
            if m.order_kind is None:
                out("m_%s_isset = true;" % n, i + 1)
        out("}", i)
    elif m.kind == "child":
        if m.order_kind is None:
            out("m_%s_isset = true;" % n, i)
        out("if (lmx::elmx_error e = m_%s.unmarshal(reader, %s))" % (n, name_constant(n)), i)
        out("return e;", i + 1)
    elif m.kind == "list":
        out("m_%s.push_back(std::make_unique<%s>());" % (n, m.type), i)
        out("if (lmx::elmx_error e = m_%s.back()->unmarshal(reader, %s))" % (n, name_constant(n)), i)
        out("return e;", i + 1)


def define_unmarshal_body(out, k, q):
    out("lmx::elmx_error %s::unmarshal_body(lmx::c_xml_reader& reader, [[maybe_unused]] const std::string& name)" % q)
    out("{")
    if k.text:
        text = [m for m in k.members if m.kind == "text"][0]
        out("std::string text;", 1)
        out("if (lmx::elmx_error e = reader.read_text(text))", 1)
        out("return e;", 2)
        out("lmx::utf8_to_wide(text, m_%s);" % text.name, 1)
        out("m_%s_isset = true;" % text.name, 1)
        out("return lmx::ELMX_OK;", 1)
        out("}")
        out()
        return
    tokens = {name: index for index, name in enumerate(element_names(k))}
    if k.all:
        out("for (;;) {", 1)
        out("if (!reader.is_start())", 2)
        out("return lmx::ELMX_OK;", 3)
        out("switch (reader.lookup(elem_event_map)) {", 2)
        for m in children(k):
            out("case %d:" % tokens[m.name], 2)
            if m.kind in ("list", "elems"):
                out("add_order(e_%s);" % m.name, 3)
            else:
                out("if (getorder(e_%s) >= 0)" % m.name, 3)
                out("return reader.error(lmx::ELMX_ALL_CARDINALITY_VIOLATION, %s);" % name_constant(m.name), 4)
                if not m.simple:
                    out("add_order(e_%s);" % m.name, 3)
            read_child_code(out, k, m, 3)
            if m.simple:
                # A value counts as present once its end tag has been read.
                out("add_order(e_%s);" % m.name, 3)
            out("break;", 3)
        out("default:", 2)
        out("return reader.error(lmx::ELMX_UNKNOWN_ELEMENT_IN_ALL, reader.name());", 3)
        out("}", 2)
        out("if (lmx::elmx_error e = reader.advance())", 2)
        out("return e;", 3)
        out("}", 1)
        out("}")
        out()
        return
    for m in children(k):
        t = tokens[m.name]
        if m.kind in ("list", "elems"):
            if m.min > 0:
                out("if (reader.lookup(elem_event_map) != %d && m_%s.empty())" % (t, m.name), 1)
                out("return reader.error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, %s);" % name_constant(m.name), 2)
            cond = "reader.lookup(elem_event_map) == %d" % t
            if m.max is not None:
                cond += " && m_%s.size() < %d" % (m.name, m.max)
            out("while (%s) {" % cond, 1)
        else:
            out("if (reader.lookup(elem_event_map) == %d) {" % t, 1)
        read_child_code(out, k, m, 2)
        out("if (lmx::elmx_error e = reader.advance())", 2)
        out("return e;", 3)
        if m.mandatory and m.kind in ("elem", "child"):
            out("} else {", 1)
            out("return reader.error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, %s);" % name_constant(m.name), 2)
        out("}", 1)
    out("return lmx::ELMX_OK;", 1)
    out("}")
    out()


def write_child_code(out, m, i):
    n = m.name
    if m.simple:
        if m.type == "string":
            out("writer.simple_element(\"%s\", m_%s);" % (n, n), i)
        else:
            out("writer.simple_element_text(\"%s\", %s);" % (n, write_value_expr(m, "m_" + n)), i)
    elif m.kind == "elems":
        out("for (const auto& value : m_%s)" % n, i)
        if m.type == "string":
            out("writer.simple_element(\"%s\", value);" % n, i + 1)
        else:
            out("writer.simple_element_text(\"%s\", %s);" % (n, write_value_expr(m, "value")), i + 1)
    elif m.kind == "child":
        out("if (lmx::elmx_error e = m_%s.marshal(writer, %s))" % (n, name_constant(n)), i)
        out("return e;", i + 1)
    elif m.kind == "list":
        out("for (const auto& record : m_%s) {" % n, i)
        out("if (lmx::elmx_error e = record->marshal(writer, %s))" % name_constant(n), i + 1)
        out("return e;", i + 2)
        out("}", i)


def define_marshal_steps(out, k, q):
    out("void %s::marshal_attributes([[maybe_unused]] lmx::c_xml_writer& writer) const" % q)
    out("{")
    for m in attrs(k):
        cond = None if m.mandatory else "m_%s_isset" % m.name
        if m.type == "string":
            line = "writer.attribute(\"%s\", m_%s);" % (m.name, m.name)
        else:
            line = "writer.attribute_text(\"%s\", %s);" % (m.name, write_value_expr(m, "m_" + m.name))
        if cond:
            out("if (%s)" % cond, 1)
            out(line, 2)
        else:
            out(line, 1)
    out("}")
    out()
    out("lmx::elmx_error %s::marshal_child_elements([[maybe_unused]] lmx::c_xml_writer& writer) const" % q)
    out("{")
    if k.text:
        text = [m for m in k.members if m.kind == "text"][0]
        if text.mandatory:
            out("writer.text(m_%s);" % text.name, 1)
        else:
            out("if (m_%s_isset)" % text.name, 1)
            out("writer.text(m_%s);" % text.name, 2)
    elif k.all:
        out("for (std::size_t position = 0; position < m_order_size; ++position) {", 1)
        out("switch (m_order[position]) {", 2)
        for m in children(k):
            out("case e_%s:" % m.name, 2)
            write_child_code(out, m, 3)
            out("break;", 3)
        out("}", 2)
        out("}", 1)
    else:
        for m in children(k):
            if m.simple or m.kind == "child":
                if m.mandatory and m.kind == "elem":
                    write_child_code(out, m, 1)
                else:
                    out("if (m_%s_isset) {" % m.name, 1)
                    write_child_code(out, m, 2)
                    out("}", 1)
            else:
                write_child_code(out, m, 1)
    out("return lmx::ELMX_OK;", 1)
    out("}")
    out()


def source(namespace, classes, top, by_path, source_name):
    out = Writer()
    out("// Generated by xmlgen.py from %s; do not edit." % source_name)
    out('#include "generated/%s.h"' % namespace)
    out()
    out("#include <utility>")
    out()
    out("namespace %s {" % namespace)
    out("namespace {")
    out()
    names = set()
    for k in classes:
        if k.root:
            names.add(k.root)
        names.update(element_names(k))
    for name in sorted(names):
        out('const std::string %s = "%s";' % (name_constant(name), name))
    out()
    out("}")
    out()
    root = [k for k in classes if k.root][0]
    out("const lmx::c_event_map global_event_map[] = {")
    out('{"%s", 0},' % root.root, 1)
    out("{nullptr, lmx::k_unknown_token},", 1)
    out("};")
    out()
    for k in top:
        define_class(out, k, by_path)
    out("}")
    return out.text()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    description, output = sys.argv[1], sys.argv[2]
    namespace, classes, top, by_path = parse(description)
    os.makedirs(output, exist_ok=True)
    name = os.path.basename(description)
    for suffix, text in ((".h", header(namespace, top, by_path, name)),
                         (".cpp", source(namespace, classes, top, by_path, name))):
        path = os.path.join(output, namespace + suffix)
        # Leave an unchanged file alone so that its dependants are not rebuilt.
        if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
