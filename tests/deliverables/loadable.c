/* loadable LIBRARY...: loads each shared library on its own, as a program that knows nothing of the
 * platform would (dlopen with RTLD_NOW | RTLD_LOCAL). A library that does not load is examined: every
 * library it names (found through its own RPATH or RUNPATH, $ORIGIN expanded) is loaded, and each of
 * its undefined symbols that none of them provides is printed as "unresolved: NAME".
 * Exit status: 0 when every library loads, 1 otherwise, 2 on a bad argument. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* At most this many DT_NEEDED libraries are opened for one examined file; any after that are not
   loaded or searched. */
enum { kMaxNeeded = 64 };

/* The whole file held in memory; bytes is NULL when nothing was read. */
typedef struct {
    unsigned char* bytes;
    size_t size;
} File;

/* Reads the file in one piece and returns nonzero only if it was read completely and is at least
   as long as an ELF64 header. On a short read size becomes 0 but bytes may still be set, so the
   caller frees it in every case. */
static int ReadWhole(const char* path, File* file)
{
    FILE* in = fopen(path, "rb");
    if (!in)
        return 0;
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    /* An empty file, or an ftell failure of -1, allocates nothing. */
    file->bytes = size > 0 ? malloc((size_t)size) : NULL;
    file->size = file->bytes && fread(file->bytes, 1, (size_t)size, in) == (size_t)size ? (size_t)size : 0;
    fclose(in);
    return file->size >= sizeof(Elf64_Ehdr);
}

/* Returns the section header at index, or NULL when the index is at or past e_shnum or the header
   would run past the file. Example: e_shoff 4096 and index 2 put the header at 4096 + 2*64 = 4224. */
static const Elf64_Shdr* Section(const File* file, size_t index)
{
    const Elf64_Ehdr* header = (const Elf64_Ehdr*)file->bytes;
    size_t at = header->e_shoff + index * sizeof(Elf64_Shdr);
    if (index >= header->e_shnum || at + sizeof(Elf64_Shdr) > file->size)
        return NULL;
    return (const Elf64_Shdr*)(file->bytes + at);
}

/* Returns a pointer into the loaded bytes at that offset in a string table, or "" when the table
   is missing or the offset falls outside the file. */
static const char* Text(const File* file, const Elf64_Shdr* strings, size_t offset)
{
    if (!strings || strings->sh_offset + offset >= file->size)
        return "";
    return (const char*)file->bytes + strings->sh_offset + offset;
}

/* Loads a needed library the way the dynamic loader would for `path`: its search folders first. */
static void* LoadNeeded(const char* name, const char* search, const char* origin)
{
    /* strtok writes into its buffer, so the search list is first copied into a local one. */
    char folders[PATH_MAX * 4];
    snprintf(folders, sizeof folders, "%s", search ? search : "");
    for (char* folder = strtok(folders, ":"); folder; folder = strtok(NULL, ":")) {
        char candidate[PATH_MAX * 2];
        /* A leading $ORIGIN is replaced by the examined library's folder. For example, origin
           /opt/x/lib with folder $ORIGIN/../deps and libfoo.so gives /opt/x/lib/../deps/libfoo.so. */
        if (strncmp(folder, "$ORIGIN", 7) == 0)
            snprintf(candidate, sizeof candidate, "%s%s/%s", origin, folder + 7, name);
        else
            snprintf(candidate, sizeof candidate, "%s/%s", folder, name);
        /* RTLD_LAZY lets a needed library with function references it cannot bind still load, so
           it can be searched. */
        void* handle = dlopen(candidate, RTLD_LAZY | RTLD_LOCAL);
        if (handle)
            return handle;
    }
    /* When no search folder gives a handle, dlopen is left to search for the bare name in its own
       way. */
    return dlopen(name, RTLD_LAZY | RTLD_LOCAL);
}

static void ReportUnresolved(const char* path)
{
    File file = { 0 };
    char real[PATH_MAX];
    /* realpath gives an absolute path, which the $ORIGIN expansion needs; any failure, a wrong
       magic or a 32-bit class ends the report here. */
    if (!realpath(path, real) || !ReadWhole(real, &file) || memcmp(file.bytes, ELFMAG, SELFMAG) != 0 ||
        file.bytes[EI_CLASS] != ELFCLASS64) {
        printf("  not a 64-bit ELF file\n");
        free(file.bytes);
        return;
    }
    char origin[PATH_MAX];
    /* Cutting the path at its last '/' leaves the library's folder; an absolute real path always
       contains one. */
    snprintf(origin, sizeof origin, "%s", real);
    *strrchr(origin, '/') = '\0';

    const Elf64_Ehdr* header = (const Elf64_Ehdr*)file.bytes;
    const Elf64_Shdr* symbols = NULL;
    const Elf64_Shdr* dynamic = NULL;
    /* Finds the dynamic symbol table and the dynamic section; if there are several of a type, the
       last one wins. */
    for (size_t i = 0; i < header->e_shnum; ++i) {
        const Elf64_Shdr* section = Section(&file, i);
        if (section && section->sh_type == SHT_DYNSYM)
            symbols = section;
        if (section && section->sh_type == SHT_DYNAMIC)
            dynamic = section;
    }
    void* needed[kMaxNeeded];
    size_t neededCount = 0;
    if (dynamic) {
        /* The dynamic section's sh_link names the string table that its entries' names point into. */
        const Elf64_Shdr* strings = Section(&file, dynamic->sh_link);
        const Elf64_Dyn* entries = (const Elf64_Dyn*)(file.bytes + dynamic->sh_offset);
        size_t count = dynamic->sh_size / sizeof(Elf64_Dyn);
        const char* search = NULL;
        for (size_t i = 0; i < count; ++i)
            if (entries[i].d_tag == DT_RUNPATH || (entries[i].d_tag == DT_RPATH && !search))
                search = Text(&file, strings, entries[i].d_un.d_val);
        for (size_t i = 0; i < count && neededCount < kMaxNeeded; ++i) {
            if (entries[i].d_tag != DT_NEEDED)
                continue;
            const char* name = Text(&file, strings, entries[i].d_un.d_val);
            void* handle = LoadNeeded(name, search, origin);
            if (handle)
                needed[neededCount++] = handle;
            else
                printf("  missing library: %s (%s)\n", name, dlerror());
        }
    }
    if (symbols) {
        const Elf64_Shdr* strings = Section(&file, symbols->sh_link);
        const Elf64_Sym* entries = (const Elf64_Sym*)(file.bytes + symbols->sh_offset);
        size_t count = symbols->sh_size / sizeof(Elf64_Sym);
        /* Starts at 1 because ELF reserves symbol 0 as the null symbol. */
        for (size_t i = 1; i < count; ++i) {
            /* Only undefined, non-weak symbols are checked; a weak reference may stay unresolved
               without stopping the load. */
            if (entries[i].st_shndx != SHN_UNDEF || ELF64_ST_BIND(entries[i].st_info) == STB_WEAK)
                continue;
            const char* name = Text(&file, strings, entries[i].st_name);
            /* An empty name counts as found. Otherwise the program's global scope is searched
               first, and then each needed library. */
            int found = *name == '\0' || dlsym(RTLD_DEFAULT, name) != NULL;
            for (size_t n = 0; n < neededCount && !found; ++n)
                found = dlsym(needed[n], name) != NULL;
            if (!found)
                printf("  unresolved: %s\n", name);
        }
    }
    /* The handles stay open until every symbol has been checked against them. */
    for (size_t n = 0; n < neededCount; ++n)
        dlclose(needed[n]);
    free(file.bytes);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: loadable LIBRARY...\n");
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        /* RTLD_NOW makes the load fail on any symbol that cannot be bound, and RTLD_LOCAL keeps
           each library from supplying symbols to the next. */
        void* handle = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            printf("loads: %s\n", argv[i]);
            dlclose(handle);
            continue;
        }
        ++failures;
        printf("does not load: %s\n  %s\n", argv[i], dlerror());
        ReportUnresolved(argv[i]);
    }
    fflush(stdout);
    /* Any failure gives exit status 1; a bad argument was already given 2. */
    return failures ? 1 : 0;
}
