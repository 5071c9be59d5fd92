/*
 * Parses XML nib templates with libxml2 and builds windows, view trees, menus and a menu bar from
 * top-level elements picked by their "name" attribute. CreateNibReferenceFromPath parses the file
 * once and keeps the document and its folder in an OpaqueIBNibRef, which later calls read until
 * DisposeNibReference deletes it. MakeNibView and BuildMenu recurse through child elements and
 * turn attributes into view and menu settings. Cocoa-style outlets, actions and extra attributes
 * are stored as control properties under the 'Nib ' creator, and ViewConnection and NibAttribute
 * read them back. Menu bar menus stay in a function-local static list until SetMenuBarFromNib or
 * ClearMenuBar releases them.
 */
#include "internal.h"
#include "standin/toolkit/nib_cocoa.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace standin::toolkit::detail;

// Owns the parsed document; the destructor frees it, so deleting the reference is the only cleanup
// needed.
struct OpaqueIBNibRef {
    xmlDocPtr document = nullptr;
    std::string folder; // where images named in the nib are found
    ~OpaqueIBNibRef()
    {
        if (document)
            xmlFreeDoc(document);
    }
};

namespace {

// Copies the value and frees libxml's string. A missing attribute gives the fallback, but a
// present empty one gives "" and not the fallback.
std::string Attribute(xmlNodePtr node, const char* name, const char* fallback = "")
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return fallback;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// True for any present attribute, even an empty one, so callers can tell absent from empty.
bool Has(xmlNodePtr node, const char* name) { return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr; }
// Only element nodes match, so the text and comment nodes between elements are skipped wherever
// children are walked.
bool Is(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Four characters, or a number ("0x..." or decimal).
UInt32 Code(const std::string& text)
{
    // Four characters not starting with a digit are packed big-endian, so "appl" becomes 'appl'.
    // Anything else goes through strtoul with base 0: "0x10" gives 16, "1234" gives decimal 1234,
    // and unparsable text gives 0.
    if (text.size() == 4 && !(text[0] >= '0' && text[0] <= '9'))
        return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 | UInt8(text[3]);
    return UInt32(std::strtoul(text.c_str(), nullptr, 0));
}

long Number(xmlNodePtr node, const char* name, long fallback)
{
    // Base 0 means "0x1F" is hex and "010" is octal 8. A present attribute that is not numeric
    // gives 0, not the fallback.
    return Has(node, name) ? std::strtol(Attribute(node, name).c_str(), nullptr, 0) : fallback;
}

bool Flag(xmlNodePtr node, const char* name, bool fallback)
{
    if (!Has(node, name))
        return fallback;
    const std::string value = Attribute(node, name);
    // Only "true", "1" or "yes" count as set. Any other present value, such as "True" or "0", is
    // false regardless of the fallback.
    return value == "true" || value == "1" || value == "yes";
}

CGRect Rect4(const std::string& text)
{
    double v[4] = { 0, 0, 0, 0 };
    // The four fields are x y width height; any that are missing stay 0, so "10 20 30" gives a
    // zero height.
    std::sscanf(text.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
    return CGRectMake(v[0], v[1], v[2], v[3]);
}

CFStringRef Text(xmlNodePtr node, const char* name)
{
    // The caller owns the returned string and must CFRelease it. A missing attribute gives an
    // empty string.
    return CFStringCreateWithCString(nullptr, Attribute(node, name).c_str(), kCFStringEncodingUTF8);
}

xmlNodePtr FindNamed(xmlNodePtr parent, const char* element, const std::string& name)
{
    // Searches only the direct children of parent, returns the first match, and returns null for a
    // null parent.
    for (xmlNodePtr node = parent ? parent->children : nullptr; node; node = node->next)
        if (Is(node, element) && Attribute(node, "name") == name)
            return node;
    return nullptr;
}

std::string Utf8Of(CFStringRef string)
{
    if (!string)
        return {};
    // The buffer is sized for the worst-case UTF-8 length plus a terminator, so the conversion
    // fits; a null string gives "".
    std::vector<char> buffer(std::size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8)) + 1);
    CFStringGetCString(string, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8);
    return buffer.data();
}

// The creator and tags under which nib data is stored as control properties on views, read back by
// the public accessors below.
constexpr OSType kConnectionCreator = 'Nib ';
constexpr OSType kOutletTag = 'outl';
constexpr OSType kActionTag = 'actn';
constexpr OSType kCocoaAttributesTag = 'catr';
constexpr OSType kDefaultButtonTag = 'dflt';
// What Cocoa reads of a view besides its connections: kept as "name=value" lines.
constexpr const char* kCocoaAttributes[] = { "bind", "content", "transformer", "formatter", "optional", "class",
    "identifier", "tag" };

// Declared ahead because view building and menu attachment call each other recursively.
ControlRef MakeNibView(xmlNodePtr node, const std::string& folder);
OSStatus BuildMenu(xmlNodePtr node, MenuRef* outMenu);

// A bevel button's pop-up menu ('mhnd') or a pop-up button's menu ('mhan'): a <menu> inside the
// view. A pop-up button always has one, empty when the nib gives none.
void AttachNibMenu(xmlNodePtr node, ControlRef view)
{
    MenuRef menu = nullptr;
    // Only the first <menu> child is used, and BuildMenu's status is not checked.
    for (xmlNodePtr child = node->children; child && !menu; child = child->next)
        if (Is(child, "menu"))
            BuildMenu(child, &menu);
    if (!menu && view->kind.kind == kControlKindPopupButton)
        CreateNewMenu(0, 0, &menu);
    if (!menu)
        return;
    const OSType tag = view->kind.kind == kControlKindPopupButton ? OSType(kControlPopupButtonMenuRefTag)
                                                                   : OSType(kControlBevelButtonMenuRefTag);
    // The menu is handed over by pointer value; the local reference from BuildMenu or
    // CreateNewMenu is then released.
    SetControlData(view, 0, tag, sizeof menu, &menu);
    ReleaseMenu(menu);
}

// <column property="ticn" type="ticn" flags="0" width="120" title="Name"/> inside a list view; "min"
// and "max" give the header's limits (the width when absent); the column starts at its width.
void AddNibColumns(xmlNodePtr node, ControlRef view)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (!Is(child, "column"))
            continue;
        // Zero-initialised, so every field not set below is zero.
        DataBrowserListViewColumnDesc column {};
        column.propertyDesc.propertyID = Code(Attribute(child, "property"));
        // The type defaults to "text", which Code packs as the four-character code 'text'.
        column.propertyDesc.propertyType = Code(Attribute(child, "type", "text"));
        column.propertyDesc.propertyFlags = DataBrowserPropertyFlags(Number(child, "flags", 0));
        const auto width = UInt16(Number(child, "width", 80));
        // Limits default to the width, so a column with only width="120" has minimum and maximum
        // both 120.
        column.headerBtnDesc.minimumWidth = UInt16(Number(child, "min", width));
        column.headerBtnDesc.maximumWidth = UInt16(Number(child, "max", width));
        column.headerBtnDesc.titleString = Text(child, "title");
        AddDataBrowserListViewColumn(view, &column, kDataBrowserListViewAppendColumn);
        // The starting width is applied after appending, by property ID, so two columns sharing an
        // ID would both be addressed by it.
        SetDataBrowserTableViewNamedColumnWidth(view, column.propertyDesc.propertyID, width);
        CFRelease(column.headerBtnDesc.titleString);
    }
}

void BuildViews(xmlNodePtr parentNode, ControlRef parentView, const std::string& folder)
{
    // Only direct <view> children are built here; deeper levels come from MakeNibView calling back
    // into this function.
    for (xmlNodePtr node = parentNode->children; node; node = node->next) {
        if (!Is(node, "view"))
            continue;
        ControlRef view = MakeNibView(node, folder);
        HIViewAddSubview(parentView, view);
        // Drops the reference MakeNibView returned once the view has been added to its parent.
        view->Release();
    }
}

ControlRef MakeNibView(xmlNodePtr node, const std::string& folder)
{
    // Signature defaults to 'appl' and kind to 'upan'; a missing frame gives an empty rectangle.
    const ControlKind kind { Code(Attribute(node, "signature", "appl")), Code(Attribute(node, "kind", "upan")) };
    ControlRef view = MakeView(kind, Rect4(Attribute(node, "frame", "0 0 0 0")));
    if (Has(node, "id"))
        view->id = ControlID { Code(Attribute(node, "id")), SInt32(Number(node, "idnum", 0)) };
    if (Has(node, "command"))
        view->command = Code(Attribute(node, "command"));
    // Absent limits keep whatever MakeView set for this kind.
    view->minimum = Number(node, "min", view->minimum);
    view->maximum = Number(node, "max", view->maximum);
    // The upper bound is raised to the minimum so clamp's range stays valid when max < min: with
    // min 10, max 5 and value 3, the value becomes 10.
    view->value = std::clamp<std::intptr_t>(Number(node, "value", view->value), view->minimum,
        std::max(view->minimum, view->maximum));
    view->visible = Flag(node, "visible", true);
    view->enabled = Flag(node, "enabled", true);
    // Features change only when the attribute is present; otherwise the kind's default features
    // are kept.
    if (Has(node, "ignores-clicks")) {
        if (Flag(node, "ignores-clicks", false))
            view->features |= kHIViewFeatureIgnoresClicks;
        else
            view->features &= ~HIViewFeatures(kHIViewFeatureIgnoresClicks);
    }
    if (Has(node, "title")) {
        CFStringRef title = Text(node, "title");
        SetControlTitleWithCFString(view, title);
        CFRelease(title);
    }
    if (Has(node, "image")) {
        // The image is taken from the nib's folder: image="logo" in /res becomes /res/logo.png.
        const std::string path = folder + "/" + Attribute(node, "image") + ".png";
        view->image = standin::graphics::LoadPNGFile(path.c_str());
    }
    if (Has(node, "alpha"))
        view->imageAlpha = std::strtod(Attribute(node, "alpha").c_str(), nullptr);
    view->scaleToFit = Flag(node, "scale-to-fit", false);
    // Cocoa nibs connect views to their owner by name.
    for (const auto& [attribute, tag] : { std::pair { "outlet", kOutletTag }, std::pair { "action", kActionTag } }) {
        if (Has(node, attribute)) {
            const std::string name = Attribute(node, attribute);
            SetControlProperty(view, kConnectionCreator, tag, name.size(), name.data());
        }
    }
    // Builds lines in kCocoaAttributes order, for example "class=Foo\ntag=3\n"; the property is
    // set only if at least one attribute is present.
    std::string cocoa;
    for (const char* attribute : kCocoaAttributes)
        if (Has(node, attribute))
            cocoa += std::string(attribute) + "=" + Attribute(node, attribute) + "\n";
    if (!cocoa.empty())
        SetControlProperty(view, kConnectionCreator, kCocoaAttributesTag, cocoa.size(), cocoa.data());
    if (kind.kind == kControlKindDataBrowser && Has(node, "style"))
        view->browser->style = Code(Attribute(node, "style"));
    if (kind.kind == kControlKindDataBrowser)
        AddNibColumns(node, view);
    // Only the property's presence matters; MarkedDefaultButton checks its size query, not its
    // value.
    if (Flag(node, "default", false)) {
        const Boolean yes = true;
        SetControlProperty(view, kConnectionCreator, kDefaultButtonTag, sizeof yes, &yes);
    }
    // "rowheight" as the nib's list views give it; without it rows have no height and are not drawn.
    if (kind.kind == kControlKindDataBrowser && Has(node, "rowheight"))
        SetDataBrowserTableViewRowHeight(view, UInt16(Number(node, "rowheight", 0)));
    // "headerheight": the strip of column titles above the rows; without it there is none.
    if (kind.kind == kControlKindDataBrowser && Has(node, "headerheight"))
        SetDataBrowserListViewHeaderBtnHeight(view, UInt16(Number(node, "headerheight", 0)));
    if (kind.kind == kControlKindDataBrowser && Has(node, "disclosure"))
        SetDataBrowserListViewDisclosureColumn(view, Code(Attribute(node, "disclosure")), true);
    if (kind.kind == kControlKindPopupButton || kind.kind == kControlKindBevelButton)
        AttachNibMenu(node, view);
    // Children are built after this view's own settings, so nested views recurse depth-first.
    BuildViews(node, view, folder);
    return view;
}

// The first view below `view` marked default="true", or null.
ControlRef MarkedDefaultButton(ControlRef view)
{
    // The view is tested before its children in depth-first order, so an outer marked view wins
    // over one nested inside it.
    ByteCount size = 0;
    if (GetControlPropertySize(view, kConnectionCreator, kDefaultButtonTag, &size) == noErr)
        return view;
    for (ControlRef child : view->children)
        if (ControlRef found = MarkedDefaultButton(child))
            return found;
    return nullptr;
}

OSStatus BuildMenu(xmlNodePtr node, MenuRef* outMenu)
{
    MenuRef menu = nullptr;
    // The menu ID is read with Number, so it must be numeric, unlike view IDs, which go through
    // Code.
    CreateNewMenu(MenuID(Number(node, "id", 0)), 0, &menu);
    if (Has(node, "title")) {
        CFStringRef title = Text(node, "title");
        SetMenuTitleWithCFString(menu, title);
        CFRelease(title);
    }
    for (xmlNodePtr item = node->children; item; item = item->next) {
        if (!Is(item, "item"))
            continue;
        MenuItemAttributes attributes = 0;
        if (Flag(item, "separator", false))
            attributes |= kMenuItemAttrSeparator;
        if (Flag(item, "disabled", false))
            attributes |= kMenuItemAttrDisabled;
        CFStringRef title = Text(item, "title");
        MenuItemIndex index = 0;
        // An item with no command gets command 0.
        AppendMenuItemTextWithCFString(menu, title, attributes, Has(item, "command") ? Code(Attribute(item, "command")) : 0,
            &index);
        CFRelease(title);
        // Every <menu> inside an item is built and attached to that item as its hierarchical menu.
        for (xmlNodePtr sub = item->children; sub; sub = sub->next)
            if (Is(sub, "menu")) {
                MenuRef submenu = nullptr;
                BuildMenu(sub, &submenu);
                SetMenuItemHierarchicalMenu(menu, index, submenu);
                // The local reference is released after the submenu has been attached.
                ReleaseMenu(submenu);
            }
    }
    *outMenu = menu;
    // Always succeeds; callers rely on *outMenu being set.
    return noErr;
}

std::vector<MenuRef>& MenuBarMenus()
{
    // Holds the menu bar's menus; the references BuildMenu created are released only by
    // ClearMenuBar or by the next SetMenuBarFromNib.
    static std::vector<MenuRef> menus;
    return menus;
}

}

namespace standin::toolkit {

OSStatus CreateNibReferenceFromPath(const char* path, IBNibRef* outNib)
{
    if (!path || !outNib)
        return paramErr;
    *outNib = nullptr;
    std::error_code error;
    // Missing paths and non-regular files give fnfErr before parsing; the error_code overload
    // keeps filesystem errors from throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return fnfErr;
    // No network access and no external entities: a template is a plain local file.
    xmlDocPtr document = xmlReadFile(path, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Parse errors and warnings are silenced by the flags, and any parse failure becomes paramErr.
    if (!document)
        return paramErr;
    xmlNodePtr root = xmlDocGetRootElement(document);
    // The root element must be <nib>; otherwise the parsed document is freed here, since no
    // reference owns it yet.
    if (!root || !Is(root, "nib")) {
        xmlFreeDoc(document);
        return paramErr;
    }
    auto nib = std::make_unique<OpaqueIBNibRef>();
    nib->document = document;
    // The folder is the nib's parent directory, which is the base for image paths in MakeNibView.
    nib->folder = std::filesystem::path(path).parent_path().string();
    *outNib = nib.release(); // owned: DisposeNibReference frees it
    return noErr;
}

const std::vector<MenuRef>& MenuBar() { return MenuBarMenus(); }

OSStatus CreateViewFromNib(IBNibRef nib, CFStringRef name, HIViewRef* outView)
{
    if (!nib || !name || !outView)
        return paramErr;
    *outView = nullptr;
    // Only top-level <view> elements of the nib can be looked up by name.
    xmlNodePtr node = FindNamed(xmlDocGetRootElement(nib->document), "view", Utf8Of(name));
    if (!node)
        return fnfErr;
    *outView = MakeNibView(node, nib->folder);
    return noErr;
}

std::string ViewConnection(HIViewRef view, NibConnection which)
{
    const OSType tag = which == NibConnection::outlet ? kOutletTag : kActionTag;
    ByteCount size = 0;
    // An absent or empty property yields "".
    if (GetControlPropertySize(view, kConnectionCreator, tag, &size) != noErr || size == 0)
        return {};
    std::string name(size, '\0');
    if (GetControlProperty(view, kConnectionCreator, tag, size, &size, name.data()) != noErr)
        return {};
    // Trims the string to the size the property query reports.
    name.resize(size);
    return name;
}

std::string NibAttribute(HIViewRef view, std::string_view name)
{
    ByteCount size = 0;
    if (GetControlPropertySize(view, kConnectionCreator, kCocoaAttributesTag, &size) != noErr || size == 0)
        return {};
    std::string lines(size, '\0');
    if (GetControlProperty(view, kConnectionCreator, kCocoaAttributesTag, size, &size, lines.data()) != noErr)
        return {};
    lines.resize(size);
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string::npos)
            end = lines.size();
        const std::string_view line(lines.data() + at, end - at);
        // The line must start with the name immediately followed by '='. For "class=Foo\ntag=3\n",
        // the name "tag" gives "3", "ta" matches nothing, and "tag=" gives "".
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '=')
            return std::string(line.substr(name.size() + 1));
        // Steps past the newline; at the final segment this moves past the end and ends the loop.
        at = end + 1;
    }
    return {};
}

std::vector<std::map<std::string, std::string>> NibObjects(IBNibRef nib, CFStringRef windowName)
{
    std::vector<std::map<std::string, std::string>> objects;
    if (!nib || !windowName)
        return objects;
    // Each <object> child of the named window becomes one map of all its attributes, in document
    // order; an unknown window gives an empty vector.
    xmlNodePtr window = FindNamed(xmlDocGetRootElement(nib->document), "window", Utf8Of(windowName));
    for (xmlNodePtr node = window ? window->children : nullptr; node; node = node->next) {
        if (!Is(node, "object"))
            continue;
        std::map<std::string, std::string> attributes;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            attributes[reinterpret_cast<const char*>(attribute->name)] = Attribute(node,
                reinterpret_cast<const char*>(attribute->name));
        objects.push_back(std::move(attributes));
    }
    return objects;
}

void ClearMenuBar()
{
    // The root menu is cleared before the menus it used are released.
    SetRootMenu(nullptr);
    for (MenuRef menu : MenuBarMenus())
        ReleaseMenu(menu);
    MenuBarMenus().clear();
}

}

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib)
{
    if (!bundle || !nibName || !outNib)
        return paramErr;
    CFURLRef resources = CFBundleCopyResourcesDirectoryURL(bundle);
    if (!resources)
        return fnfErr;
    // If the resources path does not fit in 4096 bytes, the conversion fails and the result is
    // fnfErr.
    char folder[4096] = {};
    const bool ok = CFURLGetFileSystemRepresentation(resources, true, reinterpret_cast<UInt8*>(folder), sizeof folder);
    CFRelease(resources);
    if (!ok)
        return fnfErr;
    // Looks for <Resources>/<nibName>.nib inside the bundle.
    const std::string path = std::string(folder) + "/" + Utf8Of(nibName) + ".nib";
    return standin::toolkit::CreateNibReferenceFromPath(path.c_str(), outNib);
}

OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib)
{
    return CreateNibReferenceWithCFBundle(CFBundleGetMainBundle(), nibName, outNib);
}

// Deleting the reference frees the parsed document through its destructor; a null reference is a
// no-op.
void DisposeNibReference(IBNibRef nib) { delete nib; }

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef name, WindowRef* outWindow)
{
    if (!nib || !name || !outWindow)
        return paramErr;
    *outWindow = nullptr;
    xmlNodePtr node = FindNamed(xmlDocGetRootElement(nib->document), "window", Utf8Of(name));
    if (!node)
        return fnfErr;
    // The bounds are x y width height, converted to a QuickDraw top, left, bottom, right
    // rectangle: "50 40 200 100" becomes top 40, left 50, bottom 140, right 250, each truncated to
    // 16 bits.
    const CGRect bounds = Rect4(Attribute(node, "bounds", "0 0 100 100"));
    const Rect qd { SInt16(bounds.origin.y), SInt16(bounds.origin.x), SInt16(bounds.origin.y + bounds.size.height),
        SInt16(bounds.origin.x + bounds.size.width) };
    WindowRef window = nullptr;
    // The class is numeric, while the attributes go through Code, so they can be written as
    // "0x..." or as a decimal number.
    OSStatus status = CreateNewWindow(WindowClass(Number(node, "class", kDocumentWindowClass)),
        WindowAttributes(Code(Attribute(node, "attributes", "0"))), &qd, &window);
    // On failure *outWindow stays null.
    if (status != noErr)
        return status;
    if (Has(node, "title")) {
        CFStringRef title = Text(node, "title");
        SetWindowTitleWithCFString(window, title);
        CFRelease(title);
    }
    if (Has(node, "alpha"))
        SetWindowAlpha(window, std::strtod(Attribute(node, "alpha").c_str(), nullptr));
    // The nib's views go into the window's content view.
    BuildViews(node, window->content, nib->folder);
    // The first view marked default in depth-first order becomes the default button, or null when
    // none is marked.
    SetWindowDefaultButton(window, MarkedDefaultButton(window->content));
    *outWindow = window;
    return noErr;
}

OSStatus CreateMenuFromNib(IBNibRef nib, CFStringRef name, MenuRef* outMenu)
{
    if (!nib || !name || !outMenu)
        return paramErr;
    // Unlike the other lookups, *outMenu is left untouched when the name is not found.
    xmlNodePtr node = FindNamed(xmlDocGetRootElement(nib->document), "menu", Utf8Of(name));
    if (!node)
        return fnfErr;
    return BuildMenu(node, outMenu);
}

OSStatus SetMenuBarFromNib(IBNibRef nib, CFStringRef name)
{
    if (!nib || !name)
        return paramErr;
    xmlNodePtr bar = FindNamed(xmlDocGetRootElement(nib->document), "menubar", Utf8Of(name));
    if (!bar)
        return fnfErr;
    // The old bar is released only after the new one has been found, so an unknown name keeps the
    // current bar.
    for (MenuRef menu : MenuBarMenus())
        ReleaseMenu(menu);
    MenuBarMenus().clear();
    for (xmlNodePtr node = bar->children; node; node = node->next)
        if (Is(node, "menu")) {
            MenuRef menu = nullptr;
            BuildMenu(node, &menu);
            MenuBarMenus().push_back(menu);
        }
    standin::toolkit::SetRootMenuFromMenus(MenuBarMenus());
    return noErr;
}
