// The programme of the two demo stations. Everything here is made up: the
// stations, the news, the fixtures, the prices.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/demo_top.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"
#include "broadcast/teletext_text.h"

namespace broadcast {
namespace {

// Collects pages and checks that every row fits its 40 columns.
class PlanWriter {
 public:
  // Keeps only a reference, so the plan must outlive the writer.
  explicit PlanWriter(DemoPlan& plan) : plan_(plan) {}

  // Appends an empty page and returns a reference to it inside the plan. Treat that reference as
  // good only until the next call of Page, since adding a page may move the earlier ones. This is
  // why the build functions finish each page in a block of its own.
  DemoPage& Page(int number, uint8_t kind, std::string title = {}, uint16_t control = 0) {
    DemoPage page;
    page.number = number;
    page.top_kind = kind;
    page.title = std::move(title);
    page.control = control;
    plan_.pages.push_back(std::move(page));
    return plan_.pages.back();
  }

  // The same holds here: finish a subpage before adding the next one to the same page, because the
  // list may move when it grows.
  DemoSubpage& Sub(DemoPage& page) {
    page.subpages.emplace_back();
    return page.subpages.back();
  }

  void Row(DemoPage& page, DemoSubpage& sub, int row, std::string_view markup) {
    std::string bytes = EncodeTeletextText(markup);
    // The length is taken after encoding, so a colour code counts as the one column it fills and
    // not as the three characters of its markup. A row that is too long is reported in the plan's
    // problems and then cut, so building goes on and a test can show the message.
    if (bytes.size() > 40) {
      plan_.problems.push_back("page " + std::to_string(page.number) + " row " +
                               std::to_string(row) + " has " + std::to_string(bytes.size()) +
                               " columns: " + std::string(markup));
    }
    // Cuts a long row and fills a short one with spaces. It has to come before the parity loop, so
    // that the padding gets its parity bit too.
    bytes.resize(40, ' ');
    for (char& c : bytes) c = static_cast<char>(AddOddParity(static_cast<uint8_t>(c)));
    sub.rows[row] = std::move(bytes);
  }

  // A row given as 7-bit bytes (for mosaics, where braces are pixels).
  void RawRow(DemoPage& page, DemoSubpage& sub, int row, std::string bytes) {
    // Same limit and padding as Row, but nothing is read as markup. Callers encode the colour
    // codes themselves and join them to the pixels, and the bytes must still be without parity
    // because it is added below.
    if (bytes.size() > 40) {
      plan_.problems.push_back("page " + std::to_string(page.number) + " row " +
                               std::to_string(row) + " has " + std::to_string(bytes.size()) +
                               " columns");
    }
    bytes.resize(40, ' ');
    for (char& c : bytes) c = static_cast<char>(AddOddParity(static_cast<uint8_t>(c)));
    sub.rows[row] = std::move(bytes);
  }

  // Rows from `first` on, one per line.
  void Rows(DemoPage& page, DemoSubpage& sub, int first,
            std::initializer_list<std::string_view> lines) {
    int r = first;
    for (std::string_view line : lines) {
      // An empty line writes nothing but still uses up its row number: {"a", "", "b"} from row 5
      // sets rows 5 and 7 and leaves row 6 unset.
      if (!line.empty()) Row(page, sub, r, line);
      ++r;
    }
  }

 private:
  DemoPlan& plan_;
};

// Page numbers are held as hexadecimal digits, so 0x1A5 becomes "1A5". The first digit is not
// masked, which means the number must stay below 0x1000 to remain inside the table.
std::string PageText(int number) {
  static const char kHex[] = "0123456789ABCDEF";
  return {kHex[number >> 8], kHex[(number >> 4) & 0xF], kHex[number & 0xF]};
}

// ---- mosaic pictures -----------------------------------------------------

// Turns a pixel predicate over a grid of `cols` x `rows` character cells
// (2 x 3 pixels each) into the mosaic characters of each row.
template <typename Lit>
std::vector<std::string> Mosaic(int cols, int rows, Lit lit) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < cols; ++c) {
      // Bit k stands for the pixel in column k % 2 and line k / 2 of the cell: bits 0 and 1 are
      // the top pair, 4 and 5 the bottom pair. For cell c = 3, r = 2, bit 5 asks for pixel (7, 8).
      int pixels = 0;
      for (int k = 0; k < 6; ++k) {
        if (lit(c * 2 + k % 2, r * 3 + k / 2)) pixels |= 1 << k;
      }
      line += static_cast<char>(SextantChar(pixels));
    }
    // Each string has exactly `cols` characters and no colour code. The caller must put a mosaic
    // colour in front, or the row would show as letters.
    out.push_back(line);
  }
  return out;
}

// Outline of Germany in degrees (longitude, latitude), clockwise from the
// north-west coast; coarse, but a mosaic map has coarse pixels.
constexpr std::pair<double, double> kGermany[] = {
    {8.6, 54.9},  {9.9, 54.8},  {11.0, 54.4}, {12.5, 54.5}, {14.2, 54.0}, {14.4, 53.3},
    {14.1, 52.8}, {14.6, 52.0}, {15.0, 51.1}, {14.3, 50.9}, {12.9, 50.4}, {12.1, 50.3},
    {12.5, 49.8}, {13.8, 48.8}, {13.0, 48.3}, {13.0, 47.5}, {12.2, 47.7}, {10.5, 47.5},
    {9.6, 47.5},  {8.6, 47.6},  {7.6, 47.6},  {7.6, 48.5},  {8.2, 49.0},  {6.4, 49.5},
    {6.1, 50.2},  {6.0, 51.0},  {6.8, 51.9},  {6.9, 52.5},  {7.0, 53.3},  {7.2, 53.7},
    {8.0, 53.6},  {8.6, 53.9},  {8.9, 54.4},
};

// Counts how many edges of the outline lie east of the point on its latitude; an odd number means
// inside. For (10, 51) only the edge from (15.0, 51.1) to (14.3, 50.9) counts, crossed at 14.65.
// The western edge that starts at (6.0, 51.0) is crossed at 6.0, which is not east of the point.
bool InsideGermany(double lon, double lat) {
  bool inside = false;
  const size_t n = std::size(kGermany);
  // j trails i by one and starts at the last corner, which closes the outline without repeating
  // its first point.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [xi, yi] = kGermany[i];
    const auto [xj, yj] = kGermany[j];
    // The first test lets only edges through whose ends lie on different sides of the latitude.
    // This skips level edges, such as the one along 47.5 in the south, so yj - yi is never zero in
    // the division. A corner exactly on the latitude counts as below it, so two edges that meet
    // there are not both counted by mistake.
    if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

std::vector<std::string> GermanyMap(int cols, int rows) {
  // A frame slightly wider than the outline, which runs from 6.0 to 15.0 and from 47.5 to 54.9, so
  // the shape keeps a small margin.
  const double west = 5.8, east = 15.2, north = 55.1, south = 47.2;
  return Mosaic(cols, rows, [&](int x, int y) {
    // Adding 0.5 samples the middle of a pixel. On a grid of 13 x 14 cells there are 26 x 42
    // pixels, and pixel (0, 0) stands for about 5.98 east, 55.01 north.
    const double lon = west + (x + 0.5) / (cols * 2) * (east - west);
    // Subtracted from the north edge because y grows downwards while latitude grows upwards.
    const double lat = north - (y + 0.5) / (rows * 3) * (north - south);
    return InsideGermany(lon, lat);
  });
}

// A sun with a cloud in front, for the second station's weather page.
std::vector<std::string> SunAndCloud(int cols, int rows, bool cloud_layer) {
  return Mosaic(cols, rows, [&](int x, int y) {
    // The sun is centred on pixel (12, 15). The factor 0.8 stretches it vertically: it reaches
    // about 8.4 pixels to each side but 10.5 up and down.
    const double sx = x - 12.0, sy = (y - 15.0) * 0.8;
    const bool sun = sx * sx + sy * sy < 70.0;
    // The cloud is two overlapping ellipses on the same height, centred on x = 20 and x = 26.
    const double cx = x - 20.0, cy = (y - 24.0) * 0.8;
    const bool cloud =
        cx * cx / 2.2 + cy * cy < 30.0 || (x - 26.0) * (x - 26.0) + cy * cy * 1.5 < 25.0;
    // The sun layer leaves out the pixels covered by the cloud, so no pixel is lit in both layers.
    return cloud_layer ? cloud : sun && !cloud;
  });
}

// ---- station "MIRA" --------------------------------------------------------

constexpr std::string_view kMiraTop = "{b}{nbg}{w}MIRA{y}text";
// Four links with a colour code before each. The codes fill a column too, so the line takes 38 of
// 40 columns and has little room left. The numbers must name pages that BuildMira creates.
constexpr std::string_view kMiraFooter = "{r}Nachr.200{g}Sport 500{y}Wetter 400{c}TV 300";

// Writes rows 1, 2 and 23, which page bodies must leave alone. The headline is double height and
// also covers row 3, so bodies start at row 4 at the earliest. Its two leading codes leave 38
// columns for the text.
void MiraFrame(PlanWriter& w, DemoPage& p, DemoSubpage& s, std::string_view section,
               std::string_view headline) {
  w.Row(p, s, 1, std::string(kMiraTop) + "  {c}" + std::string(section));
  w.Row(p, s, 2, "{dh}{y}" + std::string(headline));
  w.Row(p, s, 23, kMiraFooter);
}

// Builds a page with a single subpage. The text starts at row 5 and may have up to 16 lines; a
// seventeenth would land on row 21 and be replaced by the pointer written there last.
void MiraStory(PlanWriter& w, int number, std::string_view headline,
               std::initializer_list<std::string_view> text) {
  DemoPage& p = w.Page(number, kTopNormal);
  DemoSubpage& s = w.Sub(p);
  MiraFrame(w, p, s, "Nachrichten " + PageText(number), headline);
  w.Rows(p, s, 5, text);
  w.Row(p, s, 21, "{c}Weitere Meldungen auf Seite 200");
}

// Both pointers refer to string literals in the calls of MiraGuide, so nothing has to be freed.
struct Listing {
  const char* time;
  const char* title;
};

// Makes one subpage for each block and numbers them in the headline, "1/6" to "6/6" for six
// blocks. Listings stand on every second row from 5, so nine fit, the last on row 21; a tenth
// would overwrite the footer on row 23.
void MiraGuide(PlanWriter& w, DemoPage& p, std::string_view day,
               const std::vector<std::vector<Listing>>& blocks) {
  const int n = static_cast<int>(blocks.size());
  for (int i = 0; i < n; ++i) {
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "TV-Programm",
              std::string(day) + "{w}" + std::to_string(i + 1) + "/" + std::to_string(n));
    int r = 5;
    for (const Listing& l : blocks[i]) {
      w.Row(p, s, r, "{y}" + std::string(l.time) + "{w}" + l.title);
      r += 2;
    }
  }
}

// Fills the plan page by page in ascending order and adds the TOP tables last. Page numbers are
// written in hexadecimal so that their digits read as on screen: 0x200 is page 200. Block, group
// and programme pages are given a title, normal pages none.
void BuildMira(DemoPlan& plan) {
  plan.station_name = "MIRA";
  // Ten characters including the space at the end, the same width as the second station's label.
  plan.header_label = "MIRA-Text ";
  plan.serial = false;
  PlanWriter w(plan);

  {  // 100: the index
    DemoPage& p = w.Page(0x100, kTopBlock, "Übersicht");
    DemoSubpage& s = w.Sub(p);
    w.Row(p, s, 1, std::string(kMiraTop) + "  {c}Der Videotext");
    w.Row(p, s, 2, "{dh}{y}Willkommen bei MIRA");
    // The 17 entries fill rows 5 to 21, so the list is nearly full: only row 22 is left above the
    // footer.
    w.Rows(p, s, 5,
           {"{w}Nachrichten .............. {y}200", "", "{w}Ausland .................. {y}210", "",
            "{w}TV-Programm .............. {y}300", "", "{w}Wetter ................... {y}400", "",
            "{w}Sport .................... {y}500", "", "{w}Börse .................... {y}600", "",
            "{w}Service .................. {y}700", "", "{w}Rätsel ................... {y}150", "",
            "{g}Technik-Seiten {y}1A0 {g}und {y}1A5"});
    w.Row(p, s, 23, kMiraFooter);
  }
  {
    DemoPage& p = w.Page(0x101, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Impressum", "Impressum");
    w.Rows(p, s, 5,
           {"{w}MIRA Fernsehen", "{w}Sendezentrum Am Funkturm 1", "{w}12345 Musterstadt", "",
            "{c}Redaktion Videotext:", "{w}Telefon 0123 / 45 67 89", "",
            "{g}Alle Angaben ohne Gewähr."});
  }
  {  // 150: a quiz whose answers are concealed until revealed
    DemoPage& p = w.Page(0x150, kTopGroup, "Rätsel");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Rätsel", "Das Rätsel des Tages");
    // The colour code has to come before {conceal}, because a colour code after it would end the
    // concealing and show the answer.
    w.Rows(
        p, s, 5,
        {"{w}1. Wie heißt die Hauptstadt", "{w}   von Österreich?", "{g}   Lösung:{y}{conceal}WIEN",
         "", "{w}2. Wie viele Tage hat ein", "{w}   Schaltjahr?", "{g}   Lösung:{y}{conceal}366",
         "", "{w}3. Welcher Fluss fließt durch", "{w}   Köln?",
         "{g}   Lösung:{y}{conceal}DER RHEIN"});
    w.Row(p, s, 21, "{c}Lösungen mit der Taste ENTHÜLLEN");
  }
  {  // 199: the character set
    DemoPage& p = w.Page(0x199, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Zeichen", "Zeichensatz");
    // Every character of the set, 32 to a row; braces here are letters.
    for (int block = 0; block < 3; ++block) {
      std::string bytes = EncodeTeletextText("{w}");
      // The three blocks cover 0x20 to 0x7F without a gap: the last one starts at 0x60 and ends at
      // 0x60 + 31 = 0x7F. With the colour code in front a row is 33 columns wide.
      for (int c = 0; c < 32; ++c) bytes += static_cast<char>(0x20 + block * 32 + c);
      w.RawRow(p, s, 5 + 2 * block, bytes);
    }
    std::string mosaic = EncodeTeletextText("{G}");
    // Takes the odd pixel masks 1, 3, 5 up to 63. The top left pixel is lit in all of them, and
    // each combination of the other five appears once.
    for (int m = 0; m < 32; ++m) mosaic += static_cast<char>(SextantChar(m * 2 + 1));
    w.Row(p, s, 14, "{c}Mosaik:");
    w.RawRow(p, s, 15, mosaic);
    // Solid blocks after {sep}, which makes the receiver draw their six pixels with gaps in
    // between. The two codes and 30 blocks fill 32 columns.
    w.RawRow(p, s, 17, EncodeTeletextText("{Y}{sep}") + std::string(30, static_cast<char>(0x7F)));
    w.Row(p, s, 19, "{w}Umlaute: Ä Ö Ü ä ö ü ß § °");
  }
  for (int number : {0x1A0, 0x1A5}) {  // pages with a hexadecimal digit
    // Marked kTopNone, as these pages can only be reached by entering their number directly.
    DemoPage& p = w.Page(number, kTopNone);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Technik " + PageText(number), "Testseite " + PageText(number));
    w.Rows(p, s, 5,
           {"{w}Diese Seite hat eine Nummer mit", "{w}einem Buchstaben. Sie kann nur",
            "{w}direkt gewählt werden."});
    if (number == 0x1A5) {
      // {nbg} turns the current text colour into the background, so each bar needs three codes in
      // this order: the bar's colour, {nbg}, then the colour of the text. With the order changed
      // the text would vanish into its bar or stand on the wrong one.
      w.Row(p, s, 9, "{r}{nbg}{y}Farbbalken   {g}{nbg}{k}Grün   ");
      w.Row(p, s, 10, "{b}{nbg}{w}Blau  {m}{nbg}{w}Magenta {c}{nbg}{k}Cyan ");
    }
  }

  // Magazine 2: news.
  {
    DemoPage& p = w.Page(0x200, kTopBlock, "Nachrichten");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Nachrichten", "Nachrichten");
    w.Rows(p, s, 5,
           {"{w}Neue Brücke über die Mira .... {y}201", "",
            "{w}Bahn: Mehr Züge im Sommer ..... {y}202", "",
            "{w}Schulen bekommen Tablets ...... {y}203", "",
            "{w}Rekord beim Stadtlauf ......... {y}204", "",
            "{w}Museum öffnet länger .......... {y}205", "",
            "{w}Ausland ....................... {y}210", "",
            "{r}Eilmeldung .................... {y}220"});
  }
  MiraStory(w, 0x201, "Neue Brücke über die Mira",
            {"{w}Die neue Fußgängerbrücke über die", "{w}Mira wird im Herbst eröffnet. Die",
             "{w}Bauarbeiten liegen im Zeitplan,", "{w}teilte die Stadtverwaltung mit.", "",
             "{w}Die Brücke ist 120 Meter lang und", "{w}verbindet die Altstadt mit dem",
             "{w}neuen Wohnviertel am Südufer."});
  MiraStory(w, 0x202, "Mehr Züge im Sommer",
            {"{w}Ab Juni fahren die Regionalzüge", "{w}zwischen Musterstadt und Beispiel-",
             "{w}dorf im Halbstundentakt.", "", "{w}Am Wochenende gibt es zusätzliche",
             "{w}Spätverbindungen."});
  MiraStory(w, 0x203, "Tablets für Schulen",
            {"{w}Alle weiterführenden Schulen im", "{w}Kreis erhalten bis zum Jahresende",
             "{w}neue Tablets für den Unterricht.", "", "{w}Die Kosten übernehmen Land und",
             "{w}Kreis gemeinsam."});
  MiraStory(w, 0x204, "Rekord beim Stadtlauf",
            {"{w}Mehr als 5000 Läuferinnen und", "{w}Läufer waren beim 20. Stadtlauf",
             "{w}dabei - so viele wie noch nie.", "", "{w}Die schnellste Zeit über 10 km",
             "{w}lag bei 31:12 Minuten."});
  MiraStory(w, 0x205, "Museum öffnet länger",
            {"{w}Das Heimatmuseum hat künftig auch", "{w}donnerstags bis 20 Uhr geöffnet.", "",
             "{w}Der Eintritt für Schüler bleibt", "{w}frei."});
  {
    DemoPage& p = w.Page(0x210, kTopGroup, "Ausland");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Ausland", "Aus aller Welt");
    w.Rows(p, s, 5,
           {"{w}Gipfeltreffen der Küstenstaaten", "{w}beginnt am Montag .......... {y}211", "",
            "{w}Weitere Meldungen folgen."});
  }
  MiraStory(w, 0x211, "Gipfel der Küstenstaaten",
            {"{w}Vertreter von zwölf Küstenstaaten", "{w}beraten ab Montag über den Schutz",
             "{w}der Meere. Im Mittelpunkt stehen", "{w}Fischerei und Schiffsverkehr."});
  {  // 220: a flashing newsflash line
    DemoPage& p = w.Page(0x220, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Eilmeldung", "Eilmeldung");
    // {steady} ends the flashing after the words, while the red background set by {r}{nbg} carries
    // on.
    w.Row(p, s, 5, "{r}{nbg}{y}{flash}+++ EILMELDUNG +++{steady}  ");
    w.Rows(p, s, 7,
           {"{w}Der Wetterdienst warnt für heute", "{w}Abend vor Gewittern mit Hagel im",
            "{w}Süden des Sendegebiets.", "", "{c}Mehr auf Seite 400"});
  }

  // Magazine 3: the TV guide; today's and tomorrow's programme rotate.
  {
    DemoPage& p = w.Page(0x300, kTopProgrammeIndex, "TV-Programm");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "TV-Programm", "Programm-Übersicht");
    w.Rows(
        p, s, 5,
        {"{w}Heute im Programm .......... {y}301", "", "{w}Morgen im Programm ......... {y}302", "",
         "{w}Jetzt im TV ................ {y}303", "", "{w}Spielfilme ................. {y}310"});
  }
  {
    DemoPage& p = w.Page(0x301, kTopProgrammeIndexMulti, "Heute");
    // Six blocks of three listings give six subpages, with shows on rows 5, 7 and 9.
    MiraGuide(
        w, p, "Heute ",
        {{{"06.00", "Guten Morgen, Mira"},
          {"08.30", "Tiere im Stadtpark"},
          {"09.15", "Kochen mit Oma Grete"}},
         {{"10.00", "Die Ratesendung"}, {"11.00", "Nachrichten"}, {"11.15", "Gärten im Süden"}},
         {{"12.00", "Mittagsmagazin"},
          {"13.30", "Der alte Förster"},
          {"14.15", "Reiselust: Ostsee"}},
         {{"15.00", "Kinderstunde"}, {"16.30", "Rätselzeit"}, {"17.00", "Nachrichten"}},
         {{"18.00", "Sport am Abend"}, {"19.00", "Mira aktuell"}, {"20.15", "Der Fall Brückner"}},
         {{"21.45", "Spätnachrichten"}, {"22.15", "Kulturzeit"}, {"23.30", "Nachtfilm: Nebel"}}});
  }
  {
    DemoPage& p = w.Page(0x302, kTopProgrammeIndexMulti, "Morgen");
    MiraGuide(w, p, "Morgen ",
              {{{"06.00", "Guten Morgen, Mira"},
                {"09.00", "Bauernhof-Geschichten"},
                {"11.00", "Nachrichten"}},
               {{"13.00", "Die große Flußreise"},
                {"16.00", "Quiz für Schlaue"},
                {"18.30", "Mira aktuell"}},
               {{"20.15", "Königin der Berge"},
                {"22.00", "Spätnachrichten"},
                {"22.30", "Musik bei Nacht"}}});
  }
  {
    DemoPage& p = w.Page(0x303, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "TV-Programm", "Jetzt im TV");
    w.Rows(p, s, 5,
           {"{y}MIRA    {w}Mira aktuell", "{y}KANAL7  {w}Serie: Hafenwache",
            "{y}Drei    {w}Dokumentation: Wölfe"});
  }
  {
    // The guide layout serves for films as well; here it makes two subpages.
    DemoPage& p = w.Page(0x310, kTopGroupMulti, "Spielfilme");
    MiraGuide(w, p, "Filme ",
              {{{"20.15", "Der Fall Brückner"}, {"23.30", "Nebel über Möwenstadt"}},
               {{"20.15", "Königin der Berge"}, {"00.10", "Die letzte Fähre"}}});
  }

  // Magazine 4: weather with a mosaic map.
  {
    DemoPage& p = w.Page(0x400, kTopBlock, "Wetter");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Wetter", "Das Wetter");
    w.Rows(
        p, s, 5,
        {"{w}Deutschlandkarte ........... {y}401", "", "{w}Vorhersage ................. {y}402", "",
         "{w}Reisewetter ................ {y}403", "", "{w}Pollenflug ................. {y}404"});
  }
  {
    DemoPage& p = w.Page(0x401, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Wetter", "Deutschland heute");
    // 13 cells wide and 14 rows high, to match the loop and the list of cities below. All three
    // have to change together.
    const std::vector<std::string> map = GermanyMap(13, 14);
    // Every second entry is empty, so the cities stand on alternate rows beside the map. The names
    // are padded to ten columns to line up the temperatures.
    const char* cities[] = {"{w}Kiel      {y}16°", "", "{w}Hamburg   {y}18°", "",
                            "{w}Berlin    {y}21°", "", "{w}Köln      {y}20°", "",
                            "{w}Leipzig   {y}22°", "", "{w}Nürnberg  {y}23°", "",
                            "{w}München   {r}25°", ""};
    // Fills rows 4 to 17. A row with a city takes 30 columns: the mosaic colour, 13 cells, a space
    // and 15 columns for the city. The {w} before the name also switches from mosaic back to
    // letters.
    for (int i = 0; i < 14; ++i) {
      // Mosaic pixels after the colour code, then the city text.
      w.RawRow(
          p, s, 4 + i,
          EncodeTeletextText("{G}") + map[i] + EncodeTeletextText(std::string(" ") + cities[i]));
    }
    w.Row(p, s, 19, "{c}Sonnig, im Süden später Gewitter.");
  }
  {
    DemoPage& p = w.Page(0x402, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Wetter", "Vorhersage");
    w.Rows(p, s, 5,
           {"{y}Heute:  {w}sonnig, 18 bis 25°", "{w}        abends Gewitter im Süden", "",
            "{y}Morgen: {w}wolkig, 15 bis 21°", "{w}        vereinzelt Schauer", "",
            "{y}Übermorgen: {w}heiter, bis 23°", "", "{c}Wind: schwach aus Südwest"});
  }
  {
    DemoPage& p = w.Page(0x403, kTopNormalMulti);
    // The first entry of each region is the headline, the other three are the lines for rows 5, 7
    // and 9. Entries such as " 2°" carry a leading space to keep the degrees in line.
    const char* regions[][4] = {
        {"Nordsee und Ostsee", "{w}Sylt         {y}17°  {w}sonnig",
         "{w}Rügen        {y}18°  {w}heiter", "{w}Wasser       {c}16°"},
        {"Alpen", "{w}Zugspitze    {c} 2°  {w}Schnee", "{w}Garmisch     {y}19°  {w}Gewitter",
         "{w}Berchtesgaden{y}20°  {w}wolkig"},
        {"Mittelmeer", "{w}Mallorca     {r}28°  {w}sonnig", "{w}Rom          {r}27°  {w}heiter",
         "{w}Athen        {r}31°  {w}sonnig"},
    };
    // The bound and the "/3" in the section text both repeat the number of regions, so a new
    // region needs both changed.
    for (int i = 0; i < 3; ++i) {
      DemoSubpage& s = w.Sub(p);
      MiraFrame(w, p, s, "Reisewetter " + std::to_string(i + 1) + "/3", regions[i][0]);
      w.Rows(p, s, 5, {regions[i][1], "", regions[i][2], "", regions[i][3]});
    }
  }
  {
    DemoPage& p = w.Page(0x404, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Wetter", "Pollenflug");
    w.Rows(p, s, 5,
           {"{w}Gräser      {r}stark", "{w}Roggen      {y}mäßig", "{w}Birke       {g}schwach",
            "{w}Beifuß      {g}keine"});
  }

  // Magazine 5: sport.
  {
    DemoPage& p = w.Page(0x500, kTopBlock, "Sport");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Sport", "Sport");
    w.Rows(
        p, s, 5,
        {"{w}Stadtlauf: Rekordbeteiligung  {y}501", "", "{w}Handball: Pokal-Aus           {y}502",
         "", "{w}Fußball ...................... {y}510", "",
         "{w}Tabelle ...................... {y}511"});
  }
  {
    DemoPage& p = w.Page(0x501, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Sport", "Rekord beim Stadtlauf");
    w.Rows(p, s, 5, {"{w}5000 Starter, Sieg in 31:12 Min.", "{w}Ergebnisse ab Seite 510."});
  }
  {
    DemoPage& p = w.Page(0x502, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Sport", "Handball");
    w.Rows(p, s, 5, {"{w}HSV Möwenstadt scheidet im", "{w}Pokal-Viertelfinale aus: 27:29."});
  }
  {
    DemoPage& p = w.Page(0x510, kTopGroupMulti, "Fußball");
    // Laid out like the regions on page 403: headline first, then three results for rows 5, 7 and
    // 9.
    const char* days[][4] = {
        {"1. Spieltag", "{w}FC Nordstadt   - SV Mira     {y}2:1",
         "{w}Eintracht Süd  - TuS Hafen   {y}0:0", "{w}Borussia West  - VfL Tal     {y}3:2"},
        {"2. Spieltag", "{w}SV Mira        - VfL Tal     {y}1:1",
         "{w}TuS Hafen      - FC Nordstadt{y}0:2", "{w}VfL Tal        - Eintracht   {y}4:0"},
    };
    for (int i = 0; i < 2; ++i) {
      DemoSubpage& s = w.Sub(p);
      MiraFrame(w, p, s, "Fußball " + std::to_string(i + 1) + "/2", days[i][0]);
      w.Rows(p, s, 5, {days[i][1], "", days[i][2], "", days[i][3]});
    }
  }
  {
    DemoPage& p = w.Page(0x511, kTopNormalMulti);
    // In order of rank, twelve clubs for two subpages of six. The loops index up to place - 1 =
    // 11, so the list must not get shorter.
    const char* clubs[] = {"FC Nordstadt", "Borussia West", "SV Mira",   "VfL Tal",
                           "TuS Hafen",    "Eintracht Süd", "SC Ufer",   "Fortuna Berg",
                           "1. FC Au",     "SpVgg Heide",   "Union Ost", "FSV Brücke"};
    for (int half = 0; half < 2; ++half) {
      DemoSubpage& s = w.Sub(p);
      MiraFrame(w, p, s, "Tabelle " + std::to_string(half + 1) + "/2", "Tabelle");
      w.Row(p, s, 4, "{c}Pl. Verein            Sp.  Tore  Pkt");
      for (int i = 0; i < 6; ++i) {
        // Continues the ranks across the subpages: half = 1, i = 0 is place 7.
        const int place = half * 6 + i + 1;
        char numbers[64];
        // The figures are computed from the place so that they never rise further down the table.
        // Place 1 gets 8:2 and 7 points, place 12 gets 2:6 and 1 point. Places 2 and 3 both have 6
        // points but stay in order by goals, 7:2 before 7:3. The left-aligned %-2d keeps the
        // points in one column. More than 16 places would make the first goal figure negative.
        std::snprintf(numbers, sizeof numbers, " %2d  %2d:%-2d  %2d", 2, 8 - place / 2,
                      2 + place / 3, 7 - place / 2);
        char prefix[16];
        // Two digits for the place, so "1." and "12." end in the same column and the names line
        // up.
        std::snprintf(prefix, sizeof prefix, "%2d. ", place);
        // Club names are padded by columns, not by UTF-8 bytes.
        w.RawRow(
            p, s, 6 + 2 * i,
            EncodeTeletextText("{w}") + prefix + EncodeTeletextRow(clubs[place - 1], 17) + numbers);
      }
    }
  }

  // Magazine 6: markets.
  {
    DemoPage& p = w.Page(0x600, kTopBlock, "Börse");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Börse", "Börse");
    w.Rows(
        p, s, 5,
        {"{w}Aktien ..................... {y}601", "", "{w}Devisen .................... {y}602"});
  }
  {
    DemoPage& p = w.Page(0x601, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Börse", "Aktien");
    w.Rows(p, s, 5,
           {"{c}MIX-Index     {w}6.512,40  {g}+0,8%", "", "{w}Mira Werke    {w}  42,10  {g}+1,2%",
            "{w}Hafen AG      {w}  17,85  {r}-0,4%", "{w}Brücken-Bau   {w}  88,00  {g}+0,1%"});
  }
  {
    DemoPage& p = w.Page(0x602, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Börse", "Devisen");
    w.Rows(p, s, 5, {"{w}1 Taler  = {y}1,9558 Mark", "{w}1 Krone  = {y}0,2870 Mark"});
  }

  // Magazine 7: service.
  {
    DemoPage& p = w.Page(0x700, kTopBlock, "Service");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Service", "Service");
    w.Rows(
        p, s, 5,
        {"{w}Lotto ...................... {y}701", "", "{w}Verkehr .................... {y}702"});
  }
  {
    DemoPage& p = w.Page(0x701, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Service", "Lotto");
    w.Rows(p, s, 5, {"{w}Gewinnzahlen:", "{y}  3  11  19  27  38  44", "{w}Zusatzzahl {y}6"});
  }
  {
    DemoPage& p = w.Page(0x702, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Service", "Verkehr");
    w.Rows(p, s, 5,
           {"{w}A 1 Nord: Baustelle bei Kreuz", "{w}Mira-Tal, 3 km Stau.", "",
            "{w}B 7: Brücke gesperrt bis 18 Uhr."});
  }

  // Magazine 8: information and subtitles.
  {
    DemoPage& p = w.Page(0x800, kTopBlock, "Info");
    DemoSubpage& s = w.Sub(p);
    MiraFrame(w, p, s, "Info", "Über MIRA-Text");
    w.Rows(p, s, 5, {"{w}MIRA-Text sendet rund um die Uhr.", "{w}Untertitel auf Seite {y}888"});
  }
  {
    // A subtitle page: it has no title and carries the kSubtitle control bits, unlike the other
    // pages of this station.
    DemoPage& p = w.Page(0x888, kTopSubtitle, {}, kSubtitle);
    DemoSubpage& s = w.Sub(p);
    // Only the text between {sbox} and {ebox} is shown over the television picture. The start code
    // is sent twice because receivers open the box only after two in a row. There is no MiraFrame
    // here, since a subtitle needs neither headline nor footer.
    w.Row(p, s, 20, "{sbox}{sbox}{w}Wo warst du gestern Abend?{ebox}");
    w.Row(p, s, 22, "{sbox}{sbox}{y}Im Kino, mit Anna.{ebox}");
  }

  // Kept at the end so that the tables are added to a plan that already holds all the ordinary
  // pages. A page added below this line would come too late for them.
  AddTopTables(plan, 0x1F1, {0x1F2, 0x1F3});
}

// ---- station "KANAL7" -------------------------------------------------------

constexpr std::string_view kKanalFooter = "{g}Index 100{y}News 110{c}TV 200{r}Sport 400";

// The frame of the second station uses rows 1, 3 and 23 and no double height. Row 2 stays empty,
// and page bodies start at row 5.
void KanalFrame(PlanWriter& w, DemoPage& p, DemoSubpage& s, std::string_view title) {
  w.Row(p, s, 1, "{r}{nbg}{y}KANAL 7 {w}Teletext");
  w.Row(p, s, 3, "{c}" + std::string(title));
  w.Row(p, s, 23, kKanalFooter);
}

// Works like BuildMira, with fewer pages, its own frame and serial set to true where the first
// station has false.
void BuildKanal7(DemoPlan& plan) {
  plan.station_name = "KANAL7";
  plan.header_label = "KANAL7 TV ";
  plan.serial = true;
  PlanWriter w(plan);
  {
    DemoPage& p = w.Page(0x100, kTopBlock, "Start");
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Startseite");
    w.Rows(p, s, 5,
           {"{w}Neuigkeiten  {y}110", "{w}Fernsehen    {y}200", "{w}Wetter       {y}300",
            "{w}Sport        {y}400"});
  }
  {
    DemoPage& p = w.Page(0x110, kTopGroup, "Neuigkeiten");
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Neuigkeiten");
    w.Rows(p, s, 5,
           {"{w}Hafenfest am Wochenende ... {y}111", "{w}Neuer Radweg eröffnet .... {y}112"});
  }
  {
    DemoPage& p = w.Page(0x111, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Hafenfest");
    w.Rows(p, s, 5,
           {"{w}Das Hafenfest beginnt am Freitag", "{w}mit einem Feuerwerk über dem Kai."});
  }
  {
    DemoPage& p = w.Page(0x112, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Radweg");
    w.Rows(p, s, 5, {"{w}Der neue Radweg entlang des Deichs", "{w}ist 14 km lang."});
  }
  {
    DemoPage& p = w.Page(0x200, kTopProgrammeIndex, "Fernsehen");
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Fernsehen");
    w.Row(p, s, 5, "{w}Heute bei KANAL 7 ........ {y}201");
  }
  {
    DemoPage& p = w.Page(0x201, kTopProgrammeIndexMulti, "Heute");
    // Each pair is one subpage, its two shows on rows 5 and 7. The loop bound and the "/5" below
    // repeat the number of pairs.
    const char* blocks[][2] = {{"{y}06.00 {w}Frühstücksfernsehen", "{y}09.00 {w}Hafenbummel"},
                               {"{y}12.00 {w}Mittagsmagazin", "{y}14.00 {w}Tierärztin Dr. Möller"},
                               {"{y}18.00 {w}Hafenwache", "{y}19.00 {w}Quizduell"},
                               {"{y}20.15 {w}Der Küstenkrimi", "{y}22.00 {w}Spätshow"},
                               {"{y}23.15 {w}Nachtmagazin", "{y}00.30 {w}Wiederholungen"}};
    for (int i = 0; i < 5; ++i) {
      DemoSubpage& s = w.Sub(p);
      KanalFrame(w, p, s, "Heute " + std::to_string(i + 1) + "/5");
      w.Rows(p, s, 5, {blocks[i][0], "", blocks[i][1]});
    }
  }
  {
    DemoPage& p = w.Page(0x300, kTopBlock, "Wetter");
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Wetter an der Küste");
    // Both layers are drawn on the same grid of 16 x 12 cells, so they can be joined by column. A
    // row takes cells 0 to 9 of the sun and 11 to 15 of the cloud, and the colour code fills cell
    // 10, whose pixels are lost in both. A different width would need new bounds in the substr
    // calls.
    const std::vector<std::string> sun = SunAndCloud(16, 12, false);
    const std::vector<std::string> cloud = SunAndCloud(16, 12, true);
    for (int i = 0; i < 12; ++i) {
      // The sun in yellow on the left, the cloud in white after it: one
      // colour code between them, placed where the cloud starts.
      std::string bytes = EncodeTeletextText("{Y}") + sun[i].substr(0, 10) +
                          EncodeTeletextText("{W}") + cloud[i].substr(11, 5);
      // Puts the temperature beside the picture on row 10 only. {w} leaves mosaic mode, and the
      // row then takes 29 columns.
      if (i == 5) bytes += EncodeTeletextText("{w} 19° heiter");
      w.RawRow(p, s, 5 + i, bytes);
    }
  }
  {
    DemoPage& p = w.Page(0x400, kTopBlock, "Sport");
    DemoSubpage& s = w.Sub(p);
    KanalFrame(w, p, s, "Sport");
    w.Rows(p, s, 5, {"{w}Segeln: Regatta vor dem Hafen", "{w}Sieger: Crew \"Möwe\""});
  }
  // Comes last here too, after all the pages; this station passes one page number in the list, the
  // first station two.
  AddTopTables(plan, 0x1F1, {0x1F2});
}

}  // namespace

// Searches from the front and returns the first page with that number, or nullptr if there is
// none. The pointer leads into this plan, so it must not be kept once pages are added or the plan
// is gone.
const DemoPage* DemoPlan::Find(int number) const {
  for (const DemoPage& p : pages) {
    if (p.number == number) return &p;
  }
  return nullptr;
}

uint16_t DemoPage::SubcodeOf(int i) const {
  // A subcode of zero or more set on the subpage itself wins, and a negative one means that none
  // was set. The range is tested first, so an index outside the list never reaches subpages[i] and
  // falls through to the rule below.
  if (i >= 0 && i < subpage_count() && subpages[i].subcode >= 0)
    return static_cast<uint16_t>(subpages[i].subcode);
  // Subpages count from 1 on air but from 0 here: without a subcode of its own, the third subpage
  // of page 301 has i = 2 and gets CarouselSubcode(3). A page with a single subpage gets 0.
  return subpage_count() > 1 ? CarouselSubcode(i + 1) : 0;
}

// Returns the finished plan by value. Rows that are too long do not stop it; they are listed in
// the plan's problems, which callers should check to be empty.
DemoPlan BuildDemoPlan(DemoStation which) {
  DemoPlan plan;
  switch (which) {
    case DemoStation::kDemo2:
      BuildKanal7(plan);
      break;
    case DemoStation::kDemo3:
      BuildDemo3(plan);
      break;
    // Any value without a case of its own gets the first station. DemoSignalName falls back in the
    // same way, so plan and name stay together; a new station needs a case in both.
    default:
      BuildMira(plan);
      break;
  }
  return plan;
}

// Returns string literals, which stay valid for the whole run and must not be freed.
const char* DemoSignalName(DemoStation which) {
  switch (which) {
    case DemoStation::kDemo2:
      return "demo2";
    case DemoStation::kDemo3:
      return "demo3";
    default:
      return "demo";
  }
}

}  // namespace broadcast
