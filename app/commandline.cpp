#include "app/commandline.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QSet>
#include <algorithm>

#include "app/commandtable.h"
#include "app/openedcatalogue.h"

// The icon's resource lives in this library; a static library's resources are
// linked in only when named.
static void registerDesktopResource() { Q_INIT_RESOURCE(desktop); }

namespace {

const QString kProgram = QStringLiteral("quennet");
const QString kHelpCommand = QStringLiteral("help");
constexpr int kWidestColumn = 24;  // where descriptions start at most
constexpr int kLineWidth = 88;

QCommandLineOption helpOption() {
  return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
}

QCommandLineOption versionOption() {
  return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                            QStringLiteral("Show Quennet's version."));
}

// Qt holds option names without their dashes, both in names() and in unknownOptionNames(), so the
// dashes are put back here by length: "h" gives "-h", "workdir" gives "--workdir".
QString optionName(const QString& name) {
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "-h, --help" or "--demo N".
QString optionSyntax(const QCommandLineOption& option) {
  QStringList names;
  for (const QString& name : option.names()) names << optionName(name);
  QString text = names.join(QStringLiteral(", "));
  if (!option.valueName().isEmpty()) text += QLatin1Char(' ') + option.valueName();
  return text;
}

// Words of text wrapped to the line width, every line after the first indented.
QString wrapped(const QString& text, int indent) {
  QString result;
  int column = indent;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // The 1 is the blank before the word. With column at 80, a word of 7 letters still fits (88)
    // and one of 8 starts a new line (89). Testing column > indent first means that a word longer
    // than a whole line is written as it is, with no empty line before it.
    if (column > indent && column + 1 + word.size() > kLineWidth) {
      result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
      column = indent;
    } else if (column > indent) {
      result += QLatin1Char(' ');
      ++column;
    }
    result += word;
    column += word.size();
  }
  return result;
}

// "  NAME      Description" lines, the descriptions in one column.
QString table(const QList<QPair<QString, QString>>& rows) {
  qsizetype widest = 0;
  for (const auto& row : rows) widest = std::max(widest, row.first.size());
  // The 4 is two blanks before the name and two after the widest one: "--print-to-pdf DIR" has 18
  // characters, so its table's descriptions start at 22. The limit of 24 keeps one long name from
  // pushing the column to the right; a name of 22 characters or more gets its description on the
  // next line.
  const int column = int(std::min<qsizetype>(widest + 4, kWidestColumn));
  QString text;
  for (const auto& [name, description] : rows) {
    QString line = QStringLiteral("  ") + name;
    if (line.size() >= column) {
      line += QLatin1Char('\n') + QString(column, QLatin1Char(' '));
    } else {
      line = line.leftJustified(column);
    }
    text += line + wrapped(description, column) + QLatin1Char('\n');
  }
  return text;
}

QString optionTable(const QList<QCommandLineOption>& options) {
  QList<QPair<QString, QString>> rows;
  for (const QCommandLineOption& option : options) rows.append({optionSyntax(option), option.description()});
  return table(rows);
}

QString commandLabel(const Command& command) {
  return command.name.isEmpty() ? kProgram : kProgram + QLatin1Char(' ') + command.name;
}

void writeUsageError(const QString& label, const QString& reason, const QString& usage, QTextStream& err) {
  err << label << ": " << reason << '\n' << usage;
  err.flush();
}

// What a command line that cannot be parsed is answered with, below the reason.
QString shortUsage() {
  QStringList names;
  for (const Command& command : commandTable()) names << command.name;
  // Both texts go in by one arg call, which replaces the markers in a single pass. Chained calls
  // would also look for markers in the text just inserted.
  return QStringLiteral(
             "usage: %1\n"
             "       quennet COMMAND ARGUMENTS [OPTIONS]    commands: %2\n"
             "       quennet help COMMAND\n"
             "`quennet --help` says what each command does.\n")
      .arg(commandUsage(windowCommand()), names.join(QStringLiteral(", ")));
}

// Why the parser stopped: an unknown option by its name as typed, or the parser's reason.
QString parseFailure(const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) return QStringLiteral("unknown option ") + optionName(unknown.first());
  return parser.errorText();
}

// Parses arguments (the whole command line; when named, its first argument that is
// not an option is the command's name) against command. True when the handler is to
// run, with *arguments those after the name; otherwise the help or the reason has
// been written and *status holds the exit status.
bool parseFor(const Command& command, const QStringList& commandLine, bool named, QCommandLineParser* parser,
              QStringList* arguments, QTextStream& out, QTextStream& err, int* status) {
  parser->addOptions(command.options);
  parser->addOption(helpOption());
  if (!named) parser->addOption(versionOption());
  const QString label = commandLabel(command);
  const QString usage = named ? QStringLiteral("usage: ") + commandUsage(command) + QLatin1Char('\n') : shortUsage();
  if (!parser->parse(QStringList{kProgram} + commandLine)) {
    writeUsageError(label, parseFailure(*parser), usage, err);
    *status = 2;
    return false;
  }
  if (parser->isSet(QStringLiteral("help"))) {
    out << (named ? commandHelpText(command) : usageText());
    *status = 0;
    return false;
  }
  if (!named && parser->isSet(QStringLiteral("version"))) {
    // The Qt the program runs on, which may be newer than the one it was built with.
    out << kProgram << ' ' << QStringLiteral(QUENNET_VERSION) << " (Qt " << qVersion() << ")\n";
    *status = 0;
    return false;
  }
  *arguments = parser->positionalArguments();
  if (named) arguments->removeFirst();
  QString reason;
  if (arguments->size() < command.minimumArguments) {
    reason = QStringLiteral("%1 is missing").arg(command.arguments);
  } else if (arguments->size() > command.maximumArguments) {
    const QString extra = arguments->at(command.maximumArguments);
    reason = named ? QStringLiteral("\"%1\" is one argument too many").arg(extra)
                   : QStringLiteral("unknown command \"%1\"").arg(extra);
  }
  if (!reason.isEmpty()) {
    writeUsageError(label, reason, usage, err);
    *status = 2;
    return false;
  }
  return true;
}

// The command named on the command line: its first argument that is not an option or
// an option's value, read with the options of every command. Null for the window.
// False, with the usage written and *status set, for an unknown command, and for help.
bool findNamedCommand(const QStringList& commandLine, const Command** command, bool* named, QTextStream& out,
                      QTextStream& err, int* status) {
  // This parser serves only to tell option values from arguments. In `quennet --workdir /data run
  // WORKPREP` it must know that --workdir takes a value, or /data would pass for the command.
  QCommandLineParser scan;
  QSet<QString> names;
  auto add = [&scan, &names](const QList<QCommandLineOption>& options) {
    for (const QCommandLineOption& option : options) {
      // Several commands list the same option, and Qt warns about a second one of the same name,
      // so the first declaration is kept. Options that share a name must therefore agree on
      // whether they take a value, as --from does in init and migrate.
      if (!names.contains(option.names().first())) scan.addOption(option);
      for (const QString& name : option.names()) names.insert(name);
    }
  };
  add(windowCommand().options);
  add({helpOption(), versionOption()});
  for (const Command& entry : commandTable()) add(entry.options);
  // A failed scan is not reported yet. When the command can still be told, parseFor meets the same
  // bad option again and answers with that command's own usage.
  const bool parsed = scan.parse(QStringList{kProgram} + commandLine);
  const QStringList positional = scan.positionalArguments();
  *command = &windowCommand();
  *named = false;
  if (positional.isEmpty()) return true;
  const QString name = positional.first();
  if (name == kHelpCommand) {
    // Exactly one name may follow help; asked stays null for any other number, and the branches
    // below use the count to choose between the general help and the two errors.
    const Command* asked = positional.size() == 2 ? findCommand(positional[1]) : nullptr;
    if (positional.size() == 1) {
      out << usageText();
      *status = 0;
    } else if (asked) {
      out << commandHelpText(*asked);
      *status = 0;
    } else {
      writeUsageError(kProgram,
                      positional.size() == 2 ? QStringLiteral("unknown command \"%1\"").arg(positional[1])
                                             : QStringLiteral("help takes one command"),
                      shortUsage(), err);
      *status = 2;
    }
    return false;
  }
  if (const Command* found = findCommand(name)) {
    *command = found;
    *named = true;
    return true;
  }
  // An unknown option that takes a value may have put that value first.
  writeUsageError(kProgram, parsed ? QStringLiteral("unknown command \"%1\"").arg(name) : parseFailure(scan),
                  shortUsage(), err);
  *status = 2;
  return false;
}

// Makes the application command needs and calls run inside it.
int runInApplication(const Command& command, const QStringList& commandLine, int& argc, char** argv, QTextStream& err,
                     const std::function<int()>& run) {
  switch (command.application) {
    case Command::Application::Core: {
      QCoreApplication application(argc, argv);
      QCoreApplication::setApplicationName(QStringLiteral("Quennet"));
      return run();
    }
    case Command::Application::Headless:
      // No window system is needed, whatever the environment says.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      break;
    case Command::Application::Window:
#ifdef Q_OS_LINUX
      // Without a display Qt would abort with a terse message; say what to do.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
          qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        err << "quennet: there is no display here. Run Quennet on a desktop, or under a virtual one:\n"
            << "  xvfb-run -a quennet " << commandLine.join(QLatin1Char(' ')) << '\n';
        return 1;
      }
#endif
      break;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quennet"));
  // The desktop entry an installed Quennet's windows belong to, for the desktop's
  // task list and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("quennet"));
  registerDesktopResource();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/quennet.png")));
  return run();
}

}  // namespace

bool CommandCall::declares(const QString& option) const {
  // Names are compared without dashes, and any of an option's names will do. The help option is
  // not in the entry, so it reads as not declared.
  for (const QCommandLineOption& declared : command.options) {
    if (declared.names().contains(option)) return true;
  }
  return false;
}

int CommandCall::refuse(const QString& reason) const {
  writeUsageError(commandLabel(command), reason, QStringLiteral("usage: ") + commandUsage(command) + QLatin1Char('\n'),
                  err);
  return 2;
}

QString commandUsage(const Command& command) {
  QString usage = commandLabel(command);
  if (!command.arguments.isEmpty()) usage += QLatin1Char(' ') + command.arguments;
  // For init this gives "quennet init DIR [--demo N] [--from BACKUP] [--team ROLE]".
  for (const QCommandLineOption& option : command.options) usage += QStringLiteral(" [%1]").arg(optionSyntax(option));
  return usage;
}

QString usageText() {
  QList<QPair<QString, QString>> commands;
  for (const Command& command : commandTable()) commands.append({command.name, command.summary});
  return QStringLiteral(
             "usage: %1\n"
             "       quennet COMMAND ARGUMENTS [OPTIONS]\n"
             "       quennet help COMMAND\n"
             "\n"
             "Without a command, quennet opens its window on the catalogue in the current folder\n"
             "or in --workdir; `quennet DIR` or `quennet DIR/TAVOMAIN.DB` opens the one in DIR, as\n"
             "a file manager does. A command works without a window.\n"
             "\n"
             "Commands:\n%2"
             "\n"
             "Options:\n%3")
      .arg(commandUsage(windowCommand()), table(commands),
           optionTable(windowCommand().options + QList<QCommandLineOption>{helpOption(), versionOption()}));
}

QString commandHelpText(const Command& command) {
  QString text = QStringLiteral("usage: ") + commandUsage(command) + QStringLiteral("\n\n");
  text += wrapped(command.description.isEmpty() ? command.summary + QLatin1Char('.') : command.description, 0);
  text += QStringLiteral("\n\nOptions:\n") + optionTable(command.options + QList<QCommandLineOption>{helpOption()});
  return text;
}

int runCommand(const Command& command, const QStringList& arguments, QTextStream& out, QTextStream& err) {
  const bool named = !command.name.isEmpty();
  // The name goes in front because parseFor removes the first argument of a named command.
  const QStringList commandLine = named ? QStringList{command.name} + arguments : arguments;
  QCommandLineParser parser;
  QStringList positional;
  int status = 0;
  if (!parseFor(command, commandLine, named, &parser, &positional, out, err, &status)) return status;
  // CommandCall holds references to the parser and the streams, so a handler must not keep it
  // beyond its return.
  return command.run(CommandCall{command, parser, positional, out, err});
}

int runCommandLine(const QStringList& given, int& argc, char** argv, QTextStream& out, QTextStream& err) {
  const QStringList arguments = openedCatalogueArguments(given);
  const Command* command = nullptr;
  bool named = false;
  int status = 0;
  if (!findNamedCommand(arguments, &command, &named, out, err, &status)) return status;
  QCommandLineParser parser;
  QStringList positional;
  if (!parseFor(*command, arguments, named, &parser, &positional, out, err, &status)) return status;
  return runInApplication(*command, arguments, argc, argv, err, [&] {
    return command->run(CommandCall{*command, parser, positional, out, err});
  });
}
