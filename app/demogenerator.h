#pragma once
// Fictional documents for a demo catalogue, in the words of breast-implant litigation:
// titles, sources, courts, case names and numbers, publications, dates, and the
// manufacturers, keywords and names each document concerns.
//
// Document n is made from its number alone (a splitmix64 stream seeded by n), so a
// demo catalogue of N documents is the same on every run and machine, and its first
// M documents are those of a catalogue of M. Every text fits its main-table or
// detail-table field; dates are valid or undated (DateYear 0), some without a day or
// without a month; manufacturers are 0-5 distinct codes, keywords 0-4 distinct
// entries of the keyword list, names 0-3 distinct names from a pool that holds
// SMITH, JOHN SMITH and SMITHSON among others.

#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

// One generated document. Texts are UTF-8; an empty text is a blank field. The
// vectors and strings are reused from one document to the next, so a caller that
// keeps one DemoDocument makes no allocations once it has grown.
struct DemoDocument {
  int id = 0;
  std::string itemType;
  int month = 0;  // 0: no month given
  int day = 0;    // 0: no day given
  int year = 0;   // 0: undated (month and day then 0 as well)
  std::string title, source, court, caseNum, caseName, pubName, volumeNum, issueNum, seeAlso, summary, xrefs;
  std::vector<std::string> manufacturers, keywords, names;
};

class DemoGenerator {
 public:
  // The lists a document's item type, manufacturers and keywords are chosen from;
  // none may be empty.
  DemoGenerator(const QStringList& itemTypes, const QStringList& keywords, const QStringList& manufacturerCodes);

  // Fills document with the document numbered id (from 1).
  void makeDocument(int id, DemoDocument* document) const;

 private:
  std::vector<std::string> itemTypes_;
  std::vector<std::string> keywords_;
  std::vector<std::string> manufacturerCodes_;
  std::vector<std::size_t> limits_;  // Alpha sizes of the text fields, in bytes at most
};
