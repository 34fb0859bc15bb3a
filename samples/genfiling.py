#!/usr/bin/env python3
"""Writes a large, realistic synthetic ASCII filing.

The filing holds many pipeline companies. Each company files its tariff in one filing (a docket
and a filing date) with one to three volumes of sheets, and later files revisions of some of its
sheets under a second docket that complies with an order of the first. Sheets are numbered with
and without suffixes (12, 12A), some come with an alternate sheet, some stand for a range of
reserved sheet numbers, and each carries tariff-like text: rate tables, definitions and general
terms, some of it wide enough to need a landscape page.

Only the standard library is used; the same seed gives the same filing.

    samples/genfiling.py --sheets 10000 --seed 7 --out big.asc
"""

import argparse
import random
import sys
import textwrap

ORDINALS = ["ORIGINAL", "FIRST REVISED", "SECOND REVISED", "THIRD REVISED", "FOURTH REVISED",
            "FIFTH REVISED", "SIXTH REVISED", "SEVENTH REVISED", "EIGHTH REVISED", "NINTH REVISED",
            "TENTH REVISED", "ELEVENTH REVISED", "TWELFTH REVISED"]
PLACES = ["NORTHERN", "SOUTHERN", "EASTERN", "WESTERN", "CENTRAL", "PRAIRIE", "MOUNTAIN", "COASTAL",
          "GREAT LAKES", "GULF", "HIGH PLAINS", "RIVER VALLEY", "BLUE RIDGE", "DESERT", "TIDEWATER",
          "LAKESHORE", "OZARK", "CASCADE", "PIEDMONT", "BAYOU"]
KINDS = ["GAS TRANSMISSION", "PIPELINE", "NATURAL GAS", "INTERSTATE GAS", "GAS STORAGE", "ENERGY"]
FORMS = ["COMPANY", "CORPORATION", "CO", "LIMITED PARTNERSHIP", "L.L.C."]
STATES = ["TEXAS", "OKLAHOMA", "KANSAS", "LOUISIANA", "MISSISSIPPI", "ALABAMA", "TENNESSEE",
          "KENTUCKY", "OHIO", "INDIANA", "ILLINOIS", "IOWA", "MICHIGAN", "WISCONSIN", "NEBRASKA",
          "WYOMING", "MONTANA", "DAKOTA", "COLORADO", "UTAH", "NEVADA", "ARIZONA", "NEW MEXICO",
          "OREGON", "CAROLINA", "VIRGINIA", "PENNSYLVANIA", "NEW YORK", "MAINE", "FLORIDA"]
FIRST = ["ROBERT", "MARY", "JOHN", "PATRICIA", "JAMES", "LINDA", "WILLIAM", "BARBARA", "DAVID", "SUSAN"]
LAST = ["HOLLOWAY", "LANGSTON", "BERGSTROM", "O'DONNELL", "MARTINEZ", "KOWALSKI", "NGUYEN", "FISHER"]
TITLES = ["VICE PRESIDENT", "VICE PRESIDENT, RATES", "DIRECTOR, REGULATORY AFFAIRS", "PRESIDENT",
          "SENIOR VICE PRESIDENT", "GENERAL COUNSEL"]
SCHEDULES = [("FT", "FIRM TRANSPORTATION"), ("IT", "INTERRUPTIBLE TRANSPORTATION"),
             ("FSS", "FIRM STORAGE SERVICE"), ("ISS", "INTERRUPTIBLE STORAGE SERVICE"),
             ("NNS", "NO-NOTICE SERVICE"), ("PAL", "PARKING AND LENDING SERVICE")]
TERMS = ["Day", "Month", "Dth", "Shipper", "Transporter", "Receipt Point", "Delivery Point",
         "Maximum Daily Quantity", "Business Day", "Gas Day", "Imbalance", "Nomination"]
WORDS = ("shall the of and to in any be by Transporter Shipper service gas quantity point receipt "
         "delivery rate schedule agreement pursuant provided that such as under this tariff "
         "applicable charge month day notice capacity firm interruptible quality pressure "
         "measurement billing payment curtailment priority").split()


def col(text, width):
    return text[:width].ljust(width)


def date6(month, day, year):
    return "%02d%02d%02d" % (month, day, year % 100)


class Filing:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []

    def add(self, line):
        self.lines.append(line)

    # Records, column by column.
    def tf00(self, docket, date):
        self.add("TF00" + col(docket, 20) + date)

    def tf01(self, number, name, date):
        self.add("TF01" + "%06d" % number + date + name)

    def tf02(self, volume, rev, title):
        self.add("TF02" + col(volume, 4) + "%3d" % rev + title)

    def tf03(self, number, rev, title, alt=0, kind=3, fmt="P106"):
        self.add("TF03" + number.rjust(8) + "%3d" % rev + "%2d" % alt + "%2d" % kind + fmt + title)

    def tf04(self, first, last, text):
        self.add("TF04" + first.rjust(8) + last.rjust(8) + text)

    def tf05(self, issuer):
        self.add("TF05" + issuer)

    def tf06(self, issue, compliance_date, compliance_docket, effective):
        self.add("TF06" + issue + compliance_date + col(compliance_docket, 20) + effective)

    def tf07(self, volume, series, page, year):
        self.add("TF07" + "%02d%02d%03d%02d" % (volume, series, page, year % 100))

    # Text.
    def sentence(self, width=62):
        target = self.rng.randint(30, width - 1)
        words = [self.rng.choice(WORDS)]
        while True:
            word = self.rng.choice(WORDS)
            if len(" ".join(words)) + 1 + len(word) > target:
                break
            words.append(word)
        text = " ".join(words)
        return text[0].upper() + text[1:] + "."

    def paragraph(self, number, lines):
        out = ["   %s  %s" % (number, self.sentence(56))]
        for _ in range(lines - 1):
            out.append("        " + self.sentence(57))
        return out

    def rate_table(self, company, volume_title, schedule, wide):
        code, name = schedule
        out = ["", company.center(70).rstrip(), volume_title.center(70).rstrip(), "",
               ("RATE SCHEDULE %s - %s" % (code, name)).center(70).rstrip(), ""]
        if wide:
            out.append("   Rate Component           Base Rate   GRI Surcharge   ACA    TCR    "
                       "Fuel %   Total Rate   Minimum Rate   Maximum Rate")
            out.append("   " + "-" * 112)
        else:
            out.append("   Rate Component              Base Rate     Surcharge     Total")
            out.append("   --------------              ---------     ---------     -----")
        for component in ["Reservation (per Dth)", "Commodity (per Dth)", "Overrun (per Dth)",
                          "Authorized Overrun", "Capacity Release"][:self.rng.randint(3, 5)]:
            base = self.rng.uniform(0.01, 6.0)
            sur = self.rng.uniform(0.0, 0.05)
            if wide:
                out.append("   %-24s %9.4f   %13.4f %6.4f %6.4f %6.2f %12.4f %14.4f %14.4f" % (
                    component, base, sur, 0.0022, sur / 2, self.rng.uniform(0.5, 3), base + sur,
                    base * 0.1, base + sur))
            else:
                out.append("   %-27s %9.4f     %9.4f  %9.4f" % (component, base, sur, base + sur))
        out.append("")
        out.append("   Fuel Reimbursement Percentage: %.2f%%" % self.rng.uniform(0.5, 3.5))
        for i in range(self.rng.randint(1, 4)):
            out.extend(self.paragraph("(%d)" % (i + 1), self.rng.randint(2, 4)))
        return out

    def general_terms(self, section):
        out = ["", "GENERAL TERMS AND CONDITIONS".center(70).rstrip(), "",
               "   %d.  %s" % (section, self.rng.choice(["DEFINITIONS", "NOMINATIONS", "QUALITY",
                                                          "MEASUREMENT", "BILLING AND PAYMENT",
                                                          "CURTAILMENT", "FORCE MAJEURE"])), ""]
        for i in range(self.rng.randint(4, 9)):
            term = self.rng.choice(TERMS)
            out.append('   %d.%d  "%s" %s' % (section, i + 1, term, self.sentence(48).lower()))
            for _ in range(self.rng.randint(0, 3)):
                out.append("        " + self.sentence(57))
            out.append("")
        return out


def fit(lines, width):
    """The lines wrapped to the page width, continuation lines indented like their first line."""
    out = []
    for line in lines:
        if len(line) <= width:
            out.append(line)
            continue
        indent = " " * (len(line) - len(line.lstrip()) + 4)
        out.extend(textwrap.wrap(line, width, subsequent_indent=indent))
    return out


NAME_WIDTH = 45  # characters of a company name that the store keeps


def company_names(rng):
    """Distinct company names, as many as asked for.

    First the plain names (place, kind, form) drawn at random; once every one of them is taken, the
    same names with a state in front, in a shuffled order; after those, with a number after the
    place. The names differ in their first NAME_WIDTH characters, ignoring case, since the store
    keeps no more and tells volumes apart by them."""
    used = set()

    def fresh(name):
        key = name[:NAME_WIDTH].upper()
        if key in used:
            return False
        used.add(key)
        return True

    plain = len(PLACES) * len(KINDS) * len(FORMS)
    while len(used) < plain:
        name = "%s %s %s" % (rng.choice(PLACES), rng.choice(KINDS), rng.choice(FORMS))
        if fresh(name):
            yield name
    combos = [(p, k, f) for p in PLACES for k in KINDS for f in FORMS]
    for state in rng.sample(STATES, len(STATES)):
        rng.shuffle(combos)
        for place, kind, form in combos:
            name = "%s %s %s %s" % (state, place, kind, form)
            if fresh(name):
                yield name
    number = 2
    while True:
        rng.shuffle(combos)
        for place, kind, form in combos:
            name = "%s %d %s %s" % (place, number, kind, form)
            if fresh(name):
                yield name
        number += 1


def write_company(f, rng, number, name, year):
    month = rng.randint(1, 12)
    docket = "RP%02d-%d-000" % (year % 100, rng.randint(1, 999))
    filed = date6(month, rng.randint(1, 28), year)
    effective = date6(month % 12 + 1, 1, year + (month == 12))
    f.tf00(docket, filed)
    f.tf01(number, name, filed)
    issuer = "%s %s. %s, %s" % (rng.choice(FIRST), rng.choice("ABCDEFGHJKLMPRST"), rng.choice(LAST),
                                rng.choice(TITLES))
    volumes = []
    for v in range(1, rng.randint(1, 3) + 1):
        title = "ZELD GAS TARIFF %s VOLUME NO. %d" % (rng.choice(["ORIGINAL", "FIRST REVISED", "SECOND REVISED"]), v)
        volumes.append((str(v), title))
    return docket, filed, effective, issuer, volumes


def write_volume(f, rng, name, volume, title, issuer, filed, effective, sheets, revision_of, docket=None):
    f.tf02(volume, 0, title)
    f.tf05(issuer)
    if docket:  # a compliance filing: the order it complies with and its cite
        f.tf06(filed, docket[1], docket[0], effective)
        f.tf07(rng.randint(50, 85), rng.randint(61, 63), rng.randint(1, 999), rng.randint(1990, 1998))
    else:
        f.tf06(filed, "      ", "", effective)
    section = 1
    for number, rev in sheets:
        kind = 3 if rev % 2 == 0 else rng.choice([3, 4, 5])
        wide = rng.random() < 0.12
        fmt = "L126" if wide else rng.choice(["P106", "P106", "P126", "P108"])
        sheet_title = "%s SHEET NO. %s" % (ORDINALS[min(rev, len(ORDINALS) - 1)], number)
        f.tf03(number, rev, sheet_title, 0, kind, fmt)
        if rng.random() < 0.05:  # a sheet standing for reserved sheet numbers
            base = int("".join(ch for ch in number if ch.isdigit()) or "1")
            f.tf04(number, str(base + 9), "   Sheet Nos. %s through %d are reserved for future use." % (number, base + 9))
            f.add("")
            continue
        if kind == 5:
            body = f.general_terms(section)
            section += 1
        else:
            body = f.rate_table(name, title, rng.choice(SCHEDULES), wide)
        body = fit(body, 118 if wide else 65)
        for line in body:
            f.add(line)
        if rng.random() < 0.04:  # an alternate sheet beside it
            f.tf03(number, rev, "ALTERNATE " + sheet_title, 1, kind, fmt)
            for line in body[:len(body) // 2]:
                f.add(line)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--sheets", type=int, default=2000, help="about how many sheets (default 2000)")
    p.add_argument("--companies", type=int, default=0, help="companies (default: one per 80 sheets)")
    p.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    p.add_argument("--out", default="-", help="output file (default: standard output)")
    args = p.parse_args(argv)
    rng = random.Random(args.seed)
    companies = args.companies or max(1, args.sheets // 80)
    per_company = max(1, args.sheets // companies)
    f = Filing(rng)
    names = company_names(rng)
    for c in range(companies):
        number = 100 + c * 7
        name = next(names)
        year = rng.randint(1992, 1998)
        docket, filed, effective, issuer, volumes = write_company(f, rng, number, name, year)
        # The first filing: every volume's sheets, original or already revised.
        per_volume = max(1, per_company * 3 // 4 // len(volumes))
        revised = []
        for volume, title in volumes:
            sheets = []
            n = 1
            while len(sheets) < per_volume:
                number_text = str(n)
                if rng.random() < 0.08:
                    number_text += rng.choice("ABC")
                else:
                    n += rng.randint(1, 3)
                sheets.append((number_text, rng.choice([0, 0, 0, 1, 2, 3])))
            write_volume(f, rng, name, volume, title, issuer, filed, effective, sheets, None)
            revised.append((volume, title, sheets))
        # The compliance filing: revisions of about a third of the sheets.
        rdocket = docket[:-3] + "001"
        rfiled = date6(rng.randint(1, 12), rng.randint(1, 28), year + 1)
        f.tf00(rdocket, rfiled)
        f.tf01(number, name, rfiled)
        for volume, title, sheets in revised:
            chosen = [(no, rev + 1) for no, rev in sheets if rng.random() < 0.33]
            if chosen:
                write_volume(f, rng, name, volume, title, issuer, rfiled, rfiled, chosen, sheets,
                             docket=(docket, filed))
    data = "".join(line + "\r\n" for line in f.lines).encode("cp1252")
    if args.out == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(args.out, "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
