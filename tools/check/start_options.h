/*
 * What a restart with administrator rights carries over on the command
 * line: the port field, the slave setting chosen and the ports the search
 * found ("/neustart /anschluss:COM5 /slave:2 /gefunden:COM5,COM7"). The
 * elevated program runs with an administrator's rights, so only plain
 * port names get through: letters and digits, nothing a shell or the
 * program would read as more. The folder of comZendro.INI as the
 * signed-in user's driver reads it goes along as /ordner:"FOLDER", read
 * from the wide command line so that every letter of its name survives
 * (handed_folder.h judges it). A quoted run is part of its word: nothing
 * inside the quotes is read as an option. Pure code.
 */
#ifndef START_OPTIONS_H
#define START_OPTIONS_H

#include <string>
#include <vector>

struct start_options {
    bool restarted = false;           /* started by the first instance to take over from it */
    bool has_port = false;
    std::string port;                 /* the Übernehmen page's port field */
    int slave = 0;                    /* 1 or 2 as chosen; 0 when not carried over */
    std::vector<std::string> found;   /* the ports a box answered on */
};

start_options parse_start_options(const char* command_line);

/* the words of a command line: split at spaces and tabs outside double
   quotes, the quotes kept */
std::vector<std::string> command_words(const std::string& line);

/* the /ordner: arguments of a command line */
struct folder_option {
    int count = 0;               /* how many there are */
    std::wstring value;          /* the first one's folder, without its enclosing quotes */
    bool stray_quote = false;    /* a quote in it that does not just enclose the folder */
};

/* a whole command line (GetCommandLineW) without its first word, the program */
std::wstring command_arguments(const std::wstring& command_line);
folder_option parse_folder_option(const std::wstring& arguments);
/* /ordner:"FOLDER" for the restarted program, without a trailing
   backslash (for most readers of a command line it would turn the
   closing quote into part of the folder) */
std::wstring folder_argument(const std::wstring& folder);

/* the whole of what the restarted program is given: "/seite:PAGE", the
   options, and the folder last (none when empty) */
std::wstring restart_parameters(const std::string& page, const std::string& port, int slave,
                                const std::vector<std::string>& found, const std::wstring& folder);

/* the options after "/seite:NAME" for the restarted program */
std::string restart_arguments(const std::string& port, int slave, const std::vector<std::string>& found);

#endif
