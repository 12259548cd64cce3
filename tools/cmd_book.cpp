// tolgar-tool book build|names|probe: makes book and opening names files from
// opening tables and PGN games, and shows what the engine reads from a book.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_choice.h"
#include "book/polyglot_book.h"
#include "book_builder.h"
#include "book_input.h"
#include "build_progress.h"
#include "command.h"
#include "engine/game/board.h"
#include "engine/game/notation.h"
#include "engine/options/options.h"
#include "engine/rules/generator.h"
#include "engine/rules/legal.h"
#include "engine/worker.h"
#include "game_reader.h"
#include "lib/math.h"
#include "platform/platform.h"
#include "position_arg.h"

namespace tolgar::tool {

namespace {

constexpr char kUsage[] =
    "book build -o FILE [--max-ply N] INPUT... | book names -o FILE INPUT.tsv... | "
    "book probe FILE POSITION [--accept N]";
constexpr std::string_view kTableSuffix = ".tsv";

// Returns the exit status for a wrong command line, so that callers can write return Usage().
int Usage() {
  std::fprintf(stderr, "usage: tolgar-tool %s\n", kUsage);
  std::fprintf(stderr, "  INPUT ending in .tsv: opening table (code, TAB, name, TAB, moves; header line)\n");
  std::fprintf(stderr, "  any other INPUT: PGN games\n");
  std::fprintf(stderr, "  --max-ply N: positions up to ply N of each line or game (default %d)\n", kDefaultMaxPly);
  std::fprintf(stderr, "  POSITION: startpos or one FEN argument, optionally followed by moves M1 M2 ...\n");
  std::fprintf(stderr,
               "  --accept N: mark the moves the engine picks from with Book Accept N (default: the option's)\n");
  return 2;
}

// The comparison is case-sensitive: lines.TSV would be read as PGN. The size test comes first
// because the subtraction would wrap around for a path shorter than the suffix.
bool IsTable(const std::string& path) {
  return path.size() >= kTableSuffix.size() &&
         path.compare(path.size() - kTableSuffix.size(), std::string::npos, kTableSuffix) == 0;
}

struct BuildArguments {
  std::string output;
  int32_t maxPly = kDefaultMaxPly;
  std::vector<std::string> inputs;
};

// Starts at 2 because argv[1] is the subcommand. A lone "-" passes as an input, since it stands
// for standard input, while a longer word with a dash that is not a known option is refused. An
// option in last place has no value, fails its own test and ends up refused the same way.
bool ParseBuildArguments(int argc, char** argv, BuildArguments& args) {
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "-o" && i + 1 < argc) {
      args.output = argv[++i];
    } else if (word == "--max-ply" && i + 1 < argc) {
      args.maxPly = std::atoi(argv[++i]);
      // atoi gives 0 for text that does not start with a number, so "--max-ply abc" is refused
      // here along with zero and negative limits.
      if (args.maxPly < 1) return false;
    } else if (word.size() > 1 && word[0] == '-') {
      return false;
    } else {
      args.inputs.push_back(word);
    }
  }
  return !args.output.empty() && !args.inputs.empty();
}

constexpr char kStandardInput[] = "-";
constexpr char kPartialSuffix[] = ".partial";

// Every input must be there and be a file before any is read, so that a
// mistyped name fails at once rather than after a long read.
bool CheckInputs(const std::vector<std::string>& inputs, uint64_t& totalBytes) {
  totalBytes = 0;
  // Standard input has no length to ask for, so one "-" makes the whole total unknown: files of 3
  // and 5 MB together with "-" give 0, not 8 MB.
  bool known = true;
  for (const std::string& path : inputs) {
    if (path == kStandardInput) {
      known = false;
      continue;
    }
    std::error_code error;
    // Tested apart from the open below, because on some platforms fopen succeeds on a directory
    // and the error shows up only when reading.
    if (std::filesystem::is_directory(path, error)) {
      std::fprintf(stderr, "%s: is a directory\n", path.c_str());
      return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "%s: cannot be read: %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
    std::fclose(file);
    // The size serves the progress line alone, so a file whose size cannot be told adds nothing to
    // the total and does not stop the build.
    uint64_t size = std::filesystem::file_size(path, error);
    if (!error) totalBytes += size;
  }
  if (!known) totalBytes = 0;
  return true;
}

// Reads one input into the builder; false when reading it failed.
bool ReadInput(const std::string& path, BookBuilder& builder, InputCounts& counts, BuildProgress& progress) {
  const bool fromStandardInput = path == kStandardInput;
  std::FILE* file = fromStandardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot be read: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool table = IsTable(path);
  LineReader reader(file);
  BookInput input(builder, fromStandardInput ? "(standard input)" : path, table, counts, stderr, &progress);
  // Update returns early when the last drawing is less than 250 ms old, so this callback may run
  // often. It adds the bytes of this input to those of the inputs already finished.
  ReadGames(reader, table, input, [&] { progress.Update(reader.BytesRead(), counts.games, builder.PositionCount()); });
  // Must come after the last Update for this input, whose bytes would otherwise be counted twice.
  progress.FinishInput(reader.BytesRead());
  const bool failed = reader.Failed();
  // Standard input was not opened here and stays open.
  if (!fromStandardInput) std::fclose(file);
  if (failed) {
    progress.Clear();
    std::fprintf(stderr,
                 "%s: read error after %llu bytes\n",
                 path.c_str(),
                 static_cast<unsigned long long>(reader.BytesRead()));
  }
  return !failed;
}

// Writes the table beside the output and renames it into place, so that the
// output is either the old file or the whole new one.
bool WriteOutput(const std::string& output, const std::vector<BookEntry>& table) {
  // The suffix keeps the partial file in the output's own directory, so the rename does not have
  // to cross file systems.
  const std::string partial = output + kPartialSuffix;
  std::error_code error;
  if (WriteBookFile(partial, table)) {
    std::filesystem::rename(partial, output, error);
    if (!error) return true;
  }
  // Reached when the write or the rename failed. Whether the removal works is not looked at, as
  // there may be no partial file to remove.
  std::filesystem::remove(partial, error);
  std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
  return false;
}

// The dropped positions went while games were still being read, to keep the counter within its
// capacity; those left out or in collision were held to the end and lost their place when the
// table was made. Lines about losses appear only when there were some.
void PrintSummary(const BuildArguments& args, const InputCounts& counts, const BookBuilder& builder,
                  const TableStats& stats) {
  std::printf("%llu lines and games read, %llu could not be played to the end\n",
              static_cast<unsigned long long>(counts.games),
              static_cast<unsigned long long>(counts.unplayable));
  const PositionCounter& counter = builder.Counter();
  if (counter.Dropped() != 0)
    std::printf("%llu positions of the lowest weights dropped while counting, to stay within %u\n",
                static_cast<unsigned long long>(counter.Dropped()),
                counter.Capacity());
  std::printf("%u positions found, %u written to %s\n", stats.found, stats.written, args.output.c_str());
  if (stats.leftOut != 0) std::printf("%u positions with the lowest weights left out\n", stats.leftOut);
  if (stats.collisions != 0)
    std::printf("%u positions left out: check key already on their probe path\n", stats.collisions);
}

// One builder takes all inputs in turn, so a position met in several files gathers its weight from
// all of them. The output is touched only after every input has been read, so a failed read leaves
// an earlier book as it was.
int RunBuild(int argc, char** argv) {
  BuildArguments args;
  if (!ParseBuildArguments(argc, argv, args)) return Usage();
  uint64_t totalBytes = 0;
  if (!CheckInputs(args.inputs, totalBytes)) {
    std::fprintf(stderr, "no book written\n");
    return 1;
  }
  BookBuilder builder(args.maxPly);
  InputCounts counts;
  BuildProgress progress(stderr, platform::ErrorOutputIsTerminal(), totalBytes);
  for (const std::string& path : args.inputs) {
    if (!ReadInput(path, builder, counts, progress)) {
      std::fprintf(stderr, "no book written\n");
      return 1;
    }
  }
  // The summary goes to standard output, which may share the terminal with the progress line on
  // standard error.
  progress.Clear();
  TableStats stats;
  std::vector<BookEntry> table = builder.BuildTable(stats);
  if (!WriteOutput(args.output, table)) return 1;
  PrintSummary(args, counts, builder, stats);
  return 0;
}

// Unlike a build, this goes on past an input that cannot be read: the openings of the others are
// still written, and the status is 1 at the end.
int RunNames(int argc, char** argv) {
  std::string output;
  std::vector<std::string> inputs;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
    else
      inputs.push_back(argv[i]);
  }
  if (output.empty() || inputs.empty()) return Usage();
  std::filesystem::path parent = std::filesystem::path(output).parent_path();
  // A failure to make the directory is not reported here; the output then cannot be opened, and
  // the stream stays in its failed state until the check after close.
  std::error_code ignored;
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  // Binary mode keeps the line ends as a single newline on platforms that would otherwise
  // translate them.
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  int status = 0;
  uint32_t written = 0;
  for (const std::string& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    std::vector<int32_t> malformed;
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      status = 1;
      continue;
    }
    for (const Opening& opening : ReadOpeningTable(in, malformed)) {
      out << opening.code << '\t' << opening.name << '\t' << opening.moves << '\n';
      ++written;
    }
    for (int32_t line : malformed)
      std::fprintf(stderr, "%s:%d: not code, TAB, name, TAB, moves; line skipped\n", path.c_str(), line);
  }
  // Closing flushes what is still buffered, so the check below also catches a write error that
  // comes this late, such as a full disk.
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 1;
  }
  std::printf("%u openings written to %s\n", written, output.c_str());
  return status;
}

// The result tells only whether the path names a regular file. The path goes through the engine's
// book file option, made absolute so that it no longer depends on the current directory.
bool LoadBookFile(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) {
    std::fprintf(stderr, "%s: no such book file\n", path.c_str());
    return false;
  }
  options.values[kBookFile].text = std::filesystem::absolute(path).string();
  FreeBook();
  LoadBook(options.Text(kBookFile));
  return true;
}

// Lists the legal moves with the weight of the position each leads to and
// marks those the root driver would pick from.
void ShowBookMoves(int32_t accept) {
  Worker& w = MainWorker();
  // Fills both rootMoves and bookWeight, which share the index j below, so it has to run before
  // either is read.
  int32_t count = LegalRootMoves();
  const int32_t largest = LargestBookWeight(w.legal.bookWeight, count);
  int32_t total = 0;
  // The total takes in moves that end up unmarked: weights 60, 30 and 10 give 100 even when only
  // the first two are marked.
  for (int32_t j = 0; j < count; ++j) total += w.legal.bookWeight[j];
  const int32_t threshold = BookThreshold(largest, accept);
  int32_t candidates = 0;
  for (int32_t j = 0; j < count; ++j) {
    int32_t weight = w.legal.bookWeight[j];
    // With no weight above zero there is no book move, whatever the threshold comes to, so nothing
    // is marked.
    bool candidate = largest > 0 && IsBookCandidate(weight, threshold);
    candidates += candidate ? 1 : 0;
    std::printf("%-7s %6d%s\n", MoveText(w.pos.rootMoves[j]).c_str(), weight, candidate ? "  *" : "");
  }
  if (largest == 0)
    std::printf("no book move (%d legal moves)\n", count);
  else
    std::printf("%d book moves marked * (largest weight %d, Book Accept %d, threshold %d, weights total %d)\n",
                candidates,
                largest,
                accept,
                threshold,
                total);
}

// The whole command line is checked before the book is loaded, and the book is loaded before the
// moves are listed, since their weights come from it.
int RunProbe(int argc, char** argv) {
  if (argc < 4) return Usage();
  std::string path = argv[2];
  int index = 3;
  std::string diagnostics;
  // index moves past the words taken as the position. Still at 3, it means none was taken and the
  // usage is shown; beyond 3, a position was begun but refused, which gives status 1.
  if (!ReadPositionArgument(argc, argv, index, diagnostics)) return index > 3 ? 1 : Usage();
  PrintDiagnostics(diagnostics);
  const TOption& acceptOption = Options::kTable[kBookAccept];
  int32_t accept = options.Value(kBookAccept);
  if (index + 1 < argc && std::strcmp(argv[index], "--accept") == 0) {
    // Clamp takes the lower bound, the value and the upper bound in that order. A number outside
    // the option's range is moved to the nearer bound rather than refused.
    accept = Clamp(acceptOption.min, std::atoi(argv[index + 1]), acceptOption.max);
    index += 2;
  }
  // Words left over after the position and --accept are an error, as is --accept without a value.
  if (index != argc) return Usage();
  if (!LoadBookFile(path)) return 1;
  // The two kinds of book keep their position counts in different places, and a Polyglot book
  // gives its weights to moves rather than to the positions they lead to.
  const bool polyglot = PolyglotBookPresent();
  std::printf("%s: %u positions%s\n",
              path.c_str(),
              polyglot ? polyglotBook.positions : book.count,
              polyglot ? " (Polyglot book: weights of the moves)" : "");
  ShowBookMoves(accept);
  return 0;
}

// The subcommands get argv unchanged, which is why their own arguments start at index 2.
int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string sub = argv[1];
  if (sub == "build") return RunBuild(argc, argv);
  if (sub == "names") return RunNames(argc, argv);
  if (sub == "probe") return RunProbe(argc, argv);
  return Usage();
}

// A static object, constructed at program start, so the command is registered without a call from
// elsewhere.
CommandRegistrar reg({"book", kUsage, &Run});

}  // namespace

}  // namespace tolgar::tool
