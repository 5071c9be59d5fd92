#!/usr/bin/perl
# Writes the summary of the user's menus as one HTML page to /tmp/Trelvoorbimenu-Summary<uid>.html.
# Usage: menu-summary-gen.pl [logo.png]
#
# Reads what the configuration window shows: for each menu set, the user's working copy ("~temp")
# when there is one and else the set's folder, plus the shipped menus of the set that no user menu
# shadows (names compared without regard to case). The shipped menus lie in "menus" beside this
# script's folder. Every text taken from the files is escaped and URLs are shown as text only, so
# that an imported menu cannot put markup or script into the page. Each submenu file is shown once
# per page, where it is first named; later mentions link there, and the page stops growing at a
# bound, so that menus naming each other cannot make it grow without end.
use strict;
use warnings;
use Fcntl qw(O_WRONLY O_CREAT O_EXCL O_NOFOLLOW);
use Encode qw(decode);
use File::Basename qw(dirname);
use File::Spec;
use MIME::Base64 qw(encode_base64);
use XML::LibXML;

my $kPrefsFolder = 'Trelvo orbimenu Preferences';
my $kWorkingCopy = '~temp';
my $kLargestFile = 4 * 1024 * 1024;
my $kSlots = 8;
my $kDeepestSubmenu = 8;
my $kLargestPage = 4 * 1024 * 1024;
my %kMetaMenus = ('MRU Apps' => 'Recent applications', 'MRU Docs' => 'Recent documents');
my %kModifierGlyphs = (command => "\x{2318}", option => "\x{2325}", control => "\x{2303}", shift => "\x{21E7}");

my $output = "/tmp/Trelvoorbimenu-Summary$<.html";
my $logo = @ARGV ? $ARGV[0] : undef;
my $defaults = File::Spec->catdir(dirname(File::Spec->rel2abs(__FILE__)), File::Spec->updir, 'menus');
my $home = $ENV{HOME} // (getpwuid($<))[7] // '';
my $prefs = File::Spec->catdir($home, 'Library', 'Preferences', $kPrefsFolder);

sub esc {
    my ($text) = @_;
    $text = '' unless defined $text;
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    $text =~ s/'/&#39;/g;
    return $text;
}

# A file name as text (names are UTF-8 bytes).
sub name_text { my ($name) = @_; return decode('UTF-8', $name); }

# Plain files and folders only; a link is never followed.
sub is_dir  { my ($path) = @_; return !-l $path && -d _; }
sub is_file { my ($path) = @_; return !-l $path && -f _ && -s _ <= $kLargestFile; }

sub entries {
    my ($folder) = @_;
    opendir(my $dh, $folder) or return ();
    my @names = sort grep { !/^\./ } readdir($dh);
    closedir($dh);
    return @names;
}

# A parsed XML file, or undef when it is missing or unreadable. No network, no entities, no DTD.
sub load_xml {
    my ($path) = @_;
    return undef unless is_file($path);
    open(my $fh, '<:raw', $path) or return undef;
    my $doc = eval {
        XML::LibXML->load_xml(IO => $fh, no_network => 1, expand_entities => 0, load_ext_dtd => 0,
            no_xinclude_nodes => 1, huge => 0);
    };
    close($fh);
    return $doc;
}

sub child_text {
    my ($node, $name) = @_;
    my ($child) = $node->getChildrenByTagName($name);
    return defined $child ? $child->textContent : undef;
}

# Command identifier to name, from the shared palette and the set's palettes (later ones win).
sub command_names {
    my (@files) = @_;
    my %names;
    for my $file (@files) {
        my $doc = load_xml($file) or next;
        for my $command ($doc->findnodes('//Command')) {
            my $id = child_text($command, 'AppCmdID');
            my $name = child_text($command, 'Name');
            $names{$id} = $name if defined $id && defined $name && length $name;
        }
    }
    return \%names;
}

# Menu name (lower case) to the hot key's text.
sub hot_keys {
    my ($file) = @_;
    my %keys;
    my $doc = load_xml($file) or return \%keys;
    for my $record ($doc->findnodes('/HotKeys/HotKey')) {
        my $menu = child_text($record, 'Menu');
        next unless defined $menu;
        my $device = child_text($record, 'Device') // '';
        my $key = child_text($record, 'Key') // '';
        next unless length $key;
        my $modifiers = child_text($record, 'Modifier') // '';
        my $glyphs = join('', map { $kModifierGlyphs{$_} // '' } split(/\+/, $modifiers));
        my $text = $device eq 'mouse' ? "Mouse button $key" : $device eq 'zephrin' ? "Device button $key" : $key;
        $keys{lc $menu} = length $glyphs ? "$glyphs $text" : $text;
    }
    return \%keys;
}

sub is_url { my ($text) = @_; return $text =~ m{^[A-Za-z][A-Za-z0-9+.\-]*:}; }

# Submenu files shown so far on the page ("folder\0name"), with the anchor of their slots.
my %shown_submenus;

# The list of a menu's slots; a submenu (a file beside the menu) nested where it is first named,
# a link to that place at every later mention.
sub slots_html {
    my ($menu, $folder, $commands, $depth) = @_;
    my @items = $menu->getChildrenByTagName('MenuItem');
    my $html = "<ol class=\"slots\">\n";
    for my $index (0 .. $#items) {
        last if $index >= $kSlots;
        my $item = $items[$index];
        my $value = $item->textContent;
        $value =~ s/^\s+|\s+$//g;
        my $number = $index + 1;
        my $content;
        if (!length $value) {
            $content = '<span class="empty">(empty)</span>';
        } elsif (is_url($value)) {
            $content = '<span class="kind">URL</span> <code class="url">' . esc($value) . '</code>';
        } else {
            my $name = $commands->{$value};
            $content = defined $name
                ? esc($name) . ' <span class="id">(' . esc($value) . ')</span>'
                : '<span class="id">' . esc($value) . '</span>';
        }
        my $submenu = $item->getAttribute('SubmenuID');
        if (defined $submenu && length $submenu) {
            if (exists $kMetaMenus{$submenu}) {
                $content .= ' <span class="kind">' . esc($kMetaMenus{$submenu}) . '</span>';
            } elsif ($submenu !~ m{[/\x00]} && $submenu ne '.' && $submenu ne '..') {
                my $key = "$folder\0$submenu";
                if (exists $shown_submenus{$key}) {
                    $content .= ' <a class="see" href="#' . $shown_submenus{$key} . '">' . esc(name_text($submenu))
                        . '</a>';
                } elsif ($depth < $kDeepestSubmenu) {
                    my $doc = load_xml(File::Spec->catfile($folder, $submenu));
                    if ($doc && $doc->documentElement->nodeName eq 'Menu') {
                        my $anchor = 'submenu-' . (1 + keys %shown_submenus);
                        $shown_submenus{$key} = $anchor;
                        my $nested = slots_html($doc->documentElement, $folder, $commands, $depth + 1);
                        $nested =~ s/^<ol class="slots">/<ol class="slots" id="$anchor">/;
                        $content .= "\n" . $nested;
                    }
                }
            }
        }
        $html .= "<li><span class=\"slot\">$number</span> $content</li>\n";
    }
    $html .= "</ol>\n";
    return $html;
}

sub menu_html {
    my ($file, $folder, $name, $commands, $keys, $builtin) = @_;
    my $doc = load_xml($file);
    my $html = "<div class=\"menu\">\n<h3>" . esc(name_text($name));
    $html .= ' <span class="builtin">built-in</span>' if $builtin;
    $html .= "</h3>\n";
    if (!$doc || $doc->documentElement->nodeName ne 'Menu') {
        return $html . "<p class=\"empty\">This menu file cannot be read.</p>\n</div>\n";
    }
    my $menu = $doc->documentElement;
    my $key = $keys->{lc name_text($name)};
    $html .= '<p class="hotkey">Hot key: ' . (defined $key ? '<kbd>' . esc($key) . '</kbd>' : 'none') . "</p>\n";
    my $description = child_text($menu, 'Description');
    $html .= '<p class="description">' . esc($description) . "</p>\n" if defined $description && length $description;
    $html .= slots_html($menu, $folder, $commands, 0);
    return $html . "</div>\n";
}

# The menu files of a folder: plain files whose names do not begin with "~".
sub menu_files {
    my ($folder) = @_;
    return () unless defined $folder && is_dir($folder);
    return grep { !/^~/ && is_file(File::Spec->catfile($folder, $_)) } entries($folder);
}

sub set_folders {
    my ($folder) = @_;
    return () unless is_dir($folder);
    return grep { !/^~/ && is_dir(File::Spec->catdir($folder, $_)) } entries($folder);
}

sub set_html {
    my ($set) = @_;
    my $shipped = File::Spec->catdir($defaults, $set);
    my $user = File::Spec->catdir($prefs, $set);
    my $working = File::Spec->catdir($user, $kWorkingCopy);
    my $source = is_dir($working) ? $working : is_dir($user) ? $user : undef;
    my @palettes = (File::Spec->catfile($defaults, '~commands'), File::Spec->catfile($shipped, '~commands'));
    push @palettes, File::Spec->catfile($source, '~commands') if defined $source;
    my $commands = command_names(@palettes);
    my $hotkeyFile = defined $source && is_file(File::Spec->catfile($source, '~hotkeys'))
        ? File::Spec->catfile($source, '~hotkeys') : File::Spec->catfile($shipped, '~hotkeys');
    my $keys = hot_keys($hotkeyFile);

    my @menus;
    my %taken;
    for my $name (menu_files($source)) {
        push @menus, [$name, $source, 0];
        $taken{lc name_text($name)} = 1;
    }
    for my $name (menu_files($shipped)) {
        push @menus, [$name, $shipped, 1] unless $taken{lc name_text($name)};
    }
    my $html = "<div class=\"set\">\n<h2>" . esc(name_text($set)) . "</h2>\n";
    $html .= "<p class=\"empty\">No menus.</p>\n" unless @menus;
    for my $entry (sort { lc $a->[0] cmp lc $b->[0] } @menus) {
        my ($name, $folder, $builtin) = @$entry;
        my $menu = menu_html(File::Spec->catfile($folder, $name), $folder, $name, $commands, $keys, $builtin);
        last if page_full(length($html) + length($menu));
        $html .= $menu;
    }
    return $html . "</div>\n";
}

# Bytes of the sets written so far; a menu that would take the page past the bound is left out,
# and so is everything after it.
my $page_bytes = 0;
my $page_cut = 0;
sub page_full {
    my ($pending) = @_;
    $page_cut = 1 if $page_bytes + $pending > $kLargestPage;
    return $page_cut;
}

sub logo_html {
    return '' unless defined $logo && is_file($logo);
    open(my $fh, '<:raw', $logo) or return '';
    local $/;
    my $bytes = <$fh>;
    close($fh);
    return '' unless defined $bytes && substr($bytes, 0, 8) eq "\x89PNG\r\n\x1a\n";
    return '<img class="logo" alt="Trelvo" src="data:image/png;base64,' . encode_base64($bytes, '') . "\">\n";
}

sub page {
    my @sets = set_folders($defaults);
    my %shipped = map { $_ => 1 } @sets;
    push @sets, grep { !$shipped{$_} } set_folders($prefs);
    my $body = '';
    for my $set (@sets) {
        last if page_full(0);
        my $html = set_html($set);
        $page_bytes += length $html;
        $body .= $html;
    }
    $body .= '<p class="empty">The summary stops here: the whole of it would be larger than '
        . ($kLargestPage / (1024 * 1024)) . " MB.</p>\n" if $page_cut;
    $body = "<p class=\"empty\">No menu sets.</p>\n" unless @sets;
    return <<"END";
<!DOCTYPE html>
<html lang="en">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'">
<title>Trelvo orbimenu Summary</title>
<style>
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; margin: 24px; color: #222; background: #fff; }
h1 { font-size: 22px; margin: 0 0 16px 0; }
.logo { height: 48px; vertical-align: middle; margin-right: 12px; }
.set { margin-bottom: 24px; }
.set h2 { font-size: 18px; border-bottom: 2px solid #888; padding-bottom: 4px; }
.menu { display: inline-block; vertical-align: top; width: 320px; margin: 0 16px 16px 0; padding: 8px 12px;
  border: 1px solid #ccc; border-radius: 6px; background: #f8f8f8; }
.menu h3 { font-size: 15px; margin: 0 0 6px 0; }
.builtin { font-size: 11px; font-weight: normal; color: #fff; background: #777; border-radius: 3px; padding: 1px 4px; }
.hotkey, .description { margin: 2px 0; font-size: 13px; }
.description { color: #555; font-style: italic; }
.slots { margin: 4px 0 0 0; padding-left: 0; list-style: none; font-size: 13px; }
.slots .slots { padding-left: 18px; border-left: 1px dotted #aaa; }
.slot { display: inline-block; width: 16px; color: #888; }
.id, .kind { color: #777; }
.url { word-break: break-all; }
.see { color: #36c; }
.empty { color: #999; }
</style>
</head>
<body>
<h1>@{[logo_html()]}Trelvo orbimenu Summary</h1>
$body</body>
</html>
END
}

# The name is fixed and /tmp is everybody's: only the user's own leftover is removed, and the new
# file is made afresh, never through a link.
if (my @leftover = lstat($output)) {
    die "menu-summary-gen: $output belongs to someone else\n" if $leftover[4] != $<;
    die "menu-summary-gen: $output is not a file\n" unless -l _ || -f _;
    unlink($output) or die "menu-summary-gen: cannot remove $output: $!\n";
}
my $html = page();
sysopen(my $out, $output, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600)
    or die "menu-summary-gen: cannot create $output: $!\n";
binmode($out, ':encoding(UTF-8)');
print {$out} $html or die "menu-summary-gen: cannot write $output: $!\n";
close($out) or die "menu-summary-gen: cannot write $output: $!\n";
exit 0;
