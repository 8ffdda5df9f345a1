// Loaded into Morvik's processes by a cookie test (LD_PRELOAD): stops WebKit's
// network process between the two statements libsoup writes a cookie's
// renewal as (the old row's DELETE, then the new row's INSERT), once the test
// asks, so that the test's kill comes exactly there. The test asks by making
// the file "now" in the folder MORVIK_CUT_RENEWAL names; the process makes
// "cut" there and stops itself before the INSERT.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*exec_function)(void*, const char*, int (*)(void*, int, char**, char**), void*,
                             char**);

static int starts_with(const char* text, const char* start) {
    return strncmp(text, start, strlen(start)) == 0;
}

int sqlite3_exec(void* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* argument, char** error) {
    static exec_function real;
    static int after_delete;
    if (!real) {
        // dlsym's answer is an object pointer; POSIX has it hold a function.
        void* found = dlsym(RTLD_NEXT, "sqlite3_exec");
        memcpy(&real, &found, sizeof real);
    }
    const char* folder = getenv("MORVIK_CUT_RENEWAL");
    if (folder && sql && after_delete && starts_with(sql, "INSERT INTO moz_cookies")) {
        char now[4096];
        char cut[4096];
        snprintf(now, sizeof now, "%s/now", folder);
        snprintf(cut, sizeof cut, "%s/cut", folder);
        if (access(now, F_OK) == 0 && access(cut, F_OK) != 0) {
            const int fd = open(cut, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                close(fd);
                raise(SIGSTOP);
            }
        }
    }
    after_delete = sql && starts_with(sql, "DELETE FROM moz_cookies");
    return real(db, sql, callback, argument, error);
}
