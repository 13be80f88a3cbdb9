// quillfold library: the ideas kept in the library (session/IdeaLibrary.h), the one the
// plug-in's STAR keeps them in: listing them, keeping a new one made as generate makes it,
// and writing a kept one's files as generate --out writes them.

#include "CommandLine.h"
#include "IdeaFiles.h"
#include "IdeaOptions.h"
#include "SectionsOption.h"
#include "Subcommands.h"

#include "generation/SectionGenerator.h"
#include "model/SongSections.h"

#include <algorithm>
#include "session/IdeaCode.h"
#include "session/IdeaLibrary.h"

namespace quillfold
{
    namespace
    {
        // --library DIR, where given: the library's folder, relative to the working folder.
        std::optional<OptionParse> takeLibraryOption (const juce::String& name, ArgumentCursor& cursor,
                                                      std::optional<juce::File>& root, juce::String& error)
        {
            // Three outcomes: nullopt for another option, with cursor, root and error untouched,
            // so the caller can still quote the current argument; parsed once root is set; failed
            // when takeOutputPath has put a message in error.
            if (name != "--library")
                return std::nullopt;
            root = takeOutputPath (cursor, "a folder name", error);
            return root.has_value() ? OptionParse::parsed : OptionParse::failed;
        }

        // Turns the optional --library folder into a library object. list, add and export each
        // come through here, so without the option all three work on the same default folder.
        IdeaLibrary libraryAt (const std::optional<juce::File>& root)
        {
            return IdeaLibrary (root.value_or (IdeaLibrary::defaultRoot()));
        }

        // Builds the JSON form of one entry, for the list of `library list --json` and for the
        // single object `library add --json` prints. The property names are what scripts read, so
        // renaming one breaks them; the usage text lists them too.
        juce::var entryVar (const LibraryEntry& entry)
        {
            auto* object = new juce::DynamicObject();
            // The var takes a counted reference to the new object straight away, so the object is
            // freed on every path, the early return included, and the raw pointer stays usable
            // while value lives.
            juce::var value (object);
            object->setProperty ("folder", entry.folder.getFileName());
            // A damaged entry gets just folder and damage. Readers of the JSON can tell the two
            // kinds apart by whether damage is present.
            if (entry.isDamaged())
            {
                object->setProperty ("damage", entry.damage);
                return value;
            }

            juce::Array<juce::var> tags;
            for (const auto& tag : entry.tags)
                tags.add (tag);

            object->setProperty ("name", entry.name);
            object->setProperty ("key", entry.key);
            object->setProperty ("mode", entry.mode);
            object->setProperty ("style", entry.style);
            object->setProperty ("bars", entry.bars);
            object->setProperty ("date", entry.date.toISO8601 (true));
            object->setProperty ("tags", tags);
            object->setProperty ("code", entry.code);
            object->setProperty ("edited", entry.edited);
            return value;
        }

        // "Night drive  F# Minor, 8 bars, Liquid DnB  2027-01-04 05:30  [dark, pads]  QF1-...  (folder)";
        // a damaged entry: "(folder)  damaged: idea.json is missing".
        juce::String entryLine (const LibraryEntry& entry)
        {
            const auto folder = "(" + entry.folder.getFileName() + ")";
            // Stops before the other fields are read: a damaged entry is described by its folder
            // and the reason alone.
            if (entry.isDamaged())
                return folder + "  damaged: " + entry.damage;

            juce::String line;
            line << entry.name << "  " << entry.key << " " << entry.mode << ", " << entry.bars << " bars, " << entry.style
                 << "  " << entry.date.formatted ("%Y-%m-%d %H:%M");
            // Tags and code are optional columns, left out whole when empty so that no bare
            // brackets or gaps appear. The folder closes the line in every case, since it tells
            // apart two entries that share a name.
            if (! entry.tags.isEmpty())
                line << "  [" << entry.tags.joinIntoString (", ") << "]";
            // The edited mark hangs on the code and is not shown without one, whereas the JSON
            // form gives edited for every readable entry.
            if (entry.code.isNotEmpty())
                line << "  " << entry.code << (entry.edited ? " (edited)" : "");
            return line + "  " + folder;
        }

        // The whole output of `library list` as one string, in the order the entries come in. An
        // empty library gives an empty list with json and an empty string without it.
        juce::String entriesText (const std::vector<LibraryEntry>& entries, bool json)
        {
            if (json)
            {
                juce::Array<juce::var> list;
                for (const auto& entry : entries)
                    list.add (entryVar (entry));
                // The second argument keeps the JSON on a single line, so the output is one line
                // however many entries there are.
                return juce::JSON::toString (list, true) + "\n";
            }

            juce::String text;
            for (const auto& entry : entries)
                text << entryLine (entry) << "\n";
            return text;
        }

        // Parses its own arguments, since none of the idea options apply here, then prints the
        // entries. Arguments are handled left to right: --help ends the command when it is
        // reached, but a bad argument before it is reported first.
        int runList (const juce::StringArray& args)
        {
            std::optional<juce::File> root;
            bool json = false;
            ArgumentCursor cursor (args);
            juce::String error;

            while (! cursor.atEnd())
            {
                const auto name = cursor.optionName();
                // optionName leaves off the value of a "--name=value" argument, so the comparison
                // with the whole argument makes sure that --json carries none. "--json=1" fails it
                // and ends up as an unknown option below.
                if (name == "--json" && cursor.current() == name)
                {
                    json = true;
                    cursor.advance();
                }
                else if (name == "--help" || name == "-h")
                {
                    printOut (libraryUsage());
                    return exitSuccess;
                }
                else if (const auto parsed = takeLibraryOption (name, cursor, root, error); parsed.has_value())
                {
                    if (*parsed == OptionParse::failed)
                    {
                        reportError (error);
                        return exitUsage;
                    }
                }
                else
                {
                    reportError ((name.startsWith ("-") ? "unknown option " : "unexpected argument ") + quoted (cursor.current())
                                 + " (see quillfold library --help)");
                    return exitUsage;
                }
            }

            // Damaged entries are printed among the others and do not change the exit status.
            printOut (entriesText (libraryAt (root).list(), json));
            return exitSuccess;
        }

        // Runs in a fixed order: read the arguments, settle the sections, refuse part files with a
        // song, generate, keep, print. Nothing is written to the library before the add call, so
        // every earlier return leaves it as it was. Bad arguments return exitUsage; an idea that
        // cannot be made or kept returns exitFailure.
        int runAdd (const juce::StringArray& args)
        {
            IdeaSettings settings;
            std::optional<juce::File> root;
            juce::String entryName;
            std::optional<Arrangement> sections;
            bool json = false, help = false;
            juce::String error;

            // Handles the options that generate's shared parser does not know, writing straight
            // into the locals above through the reference captures. It must consume an argument,
            // by advance or by taking its value, before it returns parsed.
            const auto readOwnOption = [&] (const juce::String& name, ArgumentCursor& cursor, juce::String& err)
            {
                if (name == "--json" && cursor.current() == name)
                {
                    json = true;
                    cursor.advance();
                    return OptionParse::parsed;
                }
                if (name == "--name")
                {
                    const auto value = cursor.takeValue (err);
                    if (! value.has_value())
                        return OptionParse::failed;
                    entryName = *value;
                    return OptionParse::parsed;
                }
                if (name == "--sections")
                {
                    const auto value = cursor.takeValue (err);
                    if (! value.has_value())
                        return OptionParse::failed;
                    // A list that cannot be parsed leaves sections empty, and that emptiness is
                    // what signals the failure, with the message already in err.
                    sections = parseSections (*value, err);
                    return sections.has_value() ? OptionParse::parsed : OptionParse::failed;
                }
                // Translates the helper's nullopt into notThisOption, which lets the shared parser
                // report the argument as unknown.
                return takeLibraryOption (name, cursor, root, err).value_or (OptionParse::notThisOption);
            };

            if (! parseIdeaCommandArguments (args, "library", settings, help, readOwnOption, error))
            {
                reportError (error);
                return exitUsage;
            }
            // Checked after the parse succeeded and before the sections are settled, so help
            // neither generates nor keeps anything.
            if (help)
            {
                printOut (libraryUsage());
                return exitSuccess;
            }

            // A code's song is the song kept, as generate writes it.
            if (! takeCodeSections (settings, sections, error))
            {
                reportError (error);
                return exitUsage;
            }

            // An unset File marks a part without a file, so one set File among the parts is
            // enough. The test matters for songs because those are rebuilt below from an idea
            // code, and a code leaves imported parts out: the song would lose them.
            const auto hasPartFiles = std::any_of (settings.partFiles.begin(), settings.partFiles.end(),
                                                   [] (const juce::File& file) { return file != juce::File(); });
            if (sections.has_value() && hasPartFiles)
            {
                reportError ("library add makes a song with --sections of a generated idea only, not of parts read from files");
                return exitUsage;
            }

            // Without --seed a fresh one is drawn here, so the same command run twice asks for two
            // different ideas.
            const auto seed = resolveSeed (settings);
            auto idea = generateIdeaAround (settings, seed.value, error);

            // The song as the plug-in keeps one, each section as ADD SECTION makes it: what the
            // idea's code with these sections gives, and the code kept with it, as generate
            // prints it.
            std::optional<IdeaLibrary::KeptCode> keptCode;
            // From here idea is replaced by what its own code gives back, so the kept song and the
            // kept code cannot disagree. Without sections this is skipped, keptCode stays empty
            // and the generated idea is kept directly.
            if (idea.has_value() && sections.has_value())
            {
                keptCode = IdeaLibrary::KeptCode { ideaCodeOf (*idea, *sections), false };
                idea = ideaFromCode (keptCode->code, error);
            }

            // One check for two failures: a part file that could not be imported, and a code that
            // could not be turned back into a song. Both leave idea empty and their message in
            // error.
            if (! idea.has_value())
            {
                reportError (error);
                return exitFailure;
            }

            const auto entry = libraryAt (root).add (*idea, entryName, juce::Time::getCurrentTime(), error, keptCode);
            if (! entry.has_value())
            {
                reportError (error);
                return exitFailure;
            }

            // The "kept in" line belongs to the plain form alone, so that with --json the output
            // is a single object a script can parse.
            printOut (json ? juce::JSON::toString (entryVar (*entry), true) + "\n"
                           : entryLine (*entry) + "\nkept in " + entry->folder.getFullPathName() + "\n");
            return exitSuccess;
        }

        // "Night drive (2027-01-04_053012_night-drive_k3p9q2); Other (...)", for the one line of an error.
        juce::String candidateList (const std::vector<LibraryEntry>& entries)
        {
            // The folder name follows each name because candidates may share one, and export
            // accepts the folder name as well. A damaged entry shows the word "damaged" in place
            // of its name.
            juce::StringArray items;
            for (const auto& entry : entries)
                items.add ((entry.isDamaged() ? juce::String ("damaged") : entry.name) + " (" + entry.folder.getFileName() + ")");
            return items.joinIntoString ("; ");
        }

        // Reads one entry name and --out in either order, finds exactly one matching entry, loads
        // it and writes its files. Wrong arguments and a name without a single match return
        // exitUsage; a failed load or write returns exitFailure.
        int runExport (const juce::StringArray& args)
        {
            std::optional<juce::File> root, outFolder;
            juce::String entryName;
            // Kept apart from entryName so that an empty argument still counts as the name given,
            // and a second one is refused.
            bool named = false;
            ArgumentCursor cursor (args);
            juce::String error;

            while (! cursor.atEnd())
            {
                const auto name = cursor.optionName();
                if (name == "--help" || name == "-h")
                {
                    printOut (libraryUsage());
                    return exitSuccess;
                }

                // Stays empty when no branch knows the argument, which is different from failed,
                // where error already holds a message.
                std::optional<OptionParse> parsed;
                if (name == "--out")
                {
                    outFolder = takeOutputPath (cursor, "a folder name", error);
                    parsed = outFolder.has_value() ? OptionParse::parsed : OptionParse::failed;
                }
                else if (! name.startsWith ("-") && ! named)
                {
                    // Takes the whole argument, not the option name cut from it, so an entry name
                    // containing "=" stays complete. A name starting with "-" is read as an option
                    // instead.
                    entryName = cursor.current();
                    named = true;
                    cursor.advance();
                    parsed = OptionParse::parsed;
                }
                else
                {
                    parsed = takeLibraryOption (name, cursor, root, error);
                }

                if (! parsed.has_value())
                    error = (name.startsWith ("-") ? "unknown option " : "unexpected argument ") + quoted (cursor.current())
                          + " (see quillfold library --help)";
                // The empty case must be tested first, since *parsed may not be read without a
                // value.
                if (! parsed.has_value() || *parsed == OptionParse::failed)
                {
                    reportError (error);
                    return exitUsage;
                }
            }

            if (! named || ! outFolder.has_value())
            {
                reportError ("library export needs the entry's name and --out DIR (see quillfold library --help)");
                return exitUsage;
            }

            const auto library = libraryAt (root);
            const auto found = library.find (entryName);
            // Names need not be unique, so zero and several matches are both refused rather than
            // one being picked. With two entries called "Night drive", the user has to repeat the
            // command with a folder name.
            if (found.size() != 1)
            {
                // With no match every entry is offered, with several just the matching ones. The
                // list can therefore be empty only when nothing matched and the library holds
                // nothing, which is when the "is empty" text is used.
                const auto entries = found.empty() ? library.list() : found;
                reportError ((found.empty() ? "no entry of the library is named " : "more than one entry is named ") + quoted (entryName)
                             + (entries.empty() ? juce::String (" (the library " + quoted (library.getRoot().getFullPathName()) + " is empty)")
                                                : ": give one of these names, or its folder's name: " + candidateList (entries)));
                return exitUsage;
            }

            const auto idea = library.load (found.front(), error);
            if (! idea.has_value())
            {
                reportError (error);
                return exitFailure;
            }

            juce::StringArray written;
            // A named local because the song branch below passes its address: it has to live until
            // writeIdeaFiles returns.
            const auto sections = arrangementOf (songSections (*idea));
            // An idea without sections is written as it stands. One with sections is first joined
            // into a single long song, and the arrangement goes along with it.
            const bool ok = idea->sections.empty() ? writeIdeaFiles (*idea, *outFolder, written, error)
                                                   : writeIdeaFiles (joinedSong (*idea), *outFolder, written, error, &sections);
            if (! ok)
            {
                reportError (error);
                return exitFailure;
            }

            printOut (entryLine (found.front()) + "\nwrote:\n  " + written.joinIntoString ("\n  ") + "\n");
            return exitSuccess;
        }
    }

    juce::String libraryUsage()
    {
        // The text up to ideaOptionsUsage() is one literal written by hand, so an option added to
        // or changed in the parsers above has to be changed here too. The idea options come from
        // the shared function and follow it by themselves.
        return "usage: quillfold library list [--json] [--library DIR]\n"
               "       quillfold library add [idea options] [--sections LIST] [--name NAME] [--json] [--library DIR]\n"
               "       quillfold library export NAME --out DIR [--library DIR]\n"
               "\n"
               "The library of ideas the plug-in's STAR keeps, shared by every project: one folder per idea\n"
               "holding idea.mid (the combined file DRAG ALL writes; the song's for an idea with sections)\n"
               "and idea.json (its name, key, mode, style, bars, date, tags and code, and the idea itself).\n"
               "\n"
               "  list            every entry, newest first: name, key and mode, bars, style, date, tags,\n"
               "                  code and folder; a damaged entry with the reason it cannot be read\n"
               "    --json        one JSON list instead: each entry's folder, name, key, mode, style, bars,\n"
               "                  date (ISO 8601), tags, code and edited; a damaged one's folder and damage\n"
               "  add             makes an idea from the idea options and a seed as generate does, keeps it\n"
               "                  and prints the new entry\n"
               "    --sections LIST  a song of the idea, as generate --sections makes it (without part files)\n"
               "    --name NAME   the entry's name (default: its key, mode, style and bars)\n"
               "    --json        print the entry as one JSON object\n"
               "  export NAME     writes the entry's files as generate --out does (Zentrope_chords.mid ...\n"
               "                  Zentrope_drums.mid and Zentrope_all.mid; the song's for an idea with\n"
               "                  sections); NAME is the entry's name (any case) or its folder's name\n"
               "    --out DIR     the folder to write into, created where needed\n"
               "\n"
               "  --library DIR   the library's folder; default $XDG_DATA_HOME/Zentrope Quillfold/library\n"
               "                  when XDG_DATA_HOME is set to an absolute path, else\n"
               "                  ~/.local/share/Zentrope Quillfold/library (setting XDG_DATA_HOME is enough)\n"
               "  -h, --help      show this help\n"
               "\n"
               "Idea options (add):\n"
             + ideaOptionsUsage()
             + "\n"
               "Writers never meet: each entry is written aside and moved into place under a folder name no\n"
               "other takes, so any number of instances and tools may keep ideas at once.\n"
               "\n"
               "Exit status: 0 on success, 1 when the library cannot be read or written, 2 for bad arguments\n"
               "and for an export NAME that names no entry or more than one (the candidates are listed).\n";
    }

    // Splits the first argument off as the action and hands the rest to its function, whose exit
    // status becomes the command's.
    int runLibrary (const juce::StringArray& args)
    {
        // On an empty array JUCE's operator[] returns an empty string and remove does nothing, so
        // a call without arguments passes these lines, matches no action and reaches the isEmpty
        // test below.
        const auto action = args[0];
        auto rest = args;
        rest.remove (0);

        if (action == "list")
            return runList (rest);
        if (action == "add")
            return runAdd (rest);
        if (action == "export")
            return runExport (rest);

        if (action == "--help" || action == "-h")
        {
            printOut (libraryUsage());
            return exitSuccess;
        }

        // Has to come before the unknown-command message, which would otherwise quote an empty
        // name. An empty string given as an argument is not caught here and gets that message.
        if (args.isEmpty())
        {
            reportError ("library needs list, add or export (see quillfold library --help)");
            return exitUsage;
        }

        reportError ("unknown library command " + quoted (action) + ": list, add or export (see quillfold library --help)");
        return exitUsage;
    }
}
