// Writes a books file whose first account, Bank, has a long register: by
// default 20,000 transactions, most in the past and some ahead of today, one
// in five projected, with one to three other accounts on each transaction, so
// the register has rows of every height.
//
//   node bench/ui-register-books.js <books.json> [transactions]
import { openSync, writeSync, closeSync } from "node:fs";
import { randomUUID } from "node:crypto";
import { pathToFileURL } from "node:url";

// A small deterministic generator, so every run reads the same books.
function generator(seed) {
  let state = seed >>> 0;
  return (n) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state % n;
  };
}

const pad = (n) => String(n).padStart(2, "0");

function dayText(day) {
  return `${day.getUTCFullYear()}-${pad(day.getUTCMonth() + 1)}-${pad(day.getUTCDate())}`;
}

/** The books document, with `count` transactions on Bank in date order. */
export function registerBooks(count = 20000, today = new Date()) {
  const { head, transactions } = registerParts(count, today);
  return { ...head, transactions: [...transactions] };
}

// The books without their transactions, and the transactions one at a time, so a million of
// them can be written without holding the whole text (longer than a JavaScript string may be).
function registerParts(count, today) {
  const random = generator(20000);
  const account = (name, account_type, starting_balance = "0") => ({
    id: randomUUID(),
    name,
    account_type,
    balance: "0",
    starting_balance,
  });
  const bank = account("Bank", "Asset", "2500.00");
  const others = [
    account("Groceries", "Expense"),
    account("Rent", "Expense"),
    account("Fuel", "Expense"),
    account("Salary", "Revenue"),
    account("Card", "Liability"),
    account("Savings", "Asset"),
  ];
  // One transaction a day on average; a tenth of them after today.
  const first =
    Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate()) -
    Math.round(count * 0.9) * 86400000;
  function* transactions() {
    for (let i = 0; i < count; i += 1) {
      const id = randomUUID();
      const date = dayText(new Date(first + i * 86400000));
      const cents = 100 + random(250000);
      const amount = `${Math.floor(cents / 100)}.${pad(cents % 100)}`;
      const description = `Payment ${i} ${["coffee", "rent", "groceries", "fuel", "salary", "transfer"][random(6)]}`;
      const income = random(4) === 0;
      const entry = (account_id, entry_type, value) => ({
        id: randomUUID(),
        transaction_id: id,
        date,
        description,
        account_id,
        entry_type,
        amount: value,
        balance: null,
      });
      const entries = [entry(bank.id, income ? "Debit" : "Credit", amount)];
      // Split the other side over one to three accounts, to the cent.
      const parts = 1 + random(3);
      let left = cents;
      for (let p = 0; p < parts; p += 1) {
        const share = p === parts - 1 ? left : Math.floor(left / 2);
        left -= share;
        const other = others[(i + p) % others.length];
        entries.push(
          entry(
            other.id,
            income ? "Credit" : "Debit",
            `${Math.floor(share / 100)}.${pad(share % 100)}`,
          ),
        );
      }
      yield {
        id,
        entries,
        status: random(5) === 0 ? "Projected" : "Recorded",
        schedule_id: null,
      };
    }
  }
  const head = {
    id: randomUUID(),
    name: "Register bench",
    version: "0.0.3",
    accounts: Object.fromEntries([bank, ...others].map((a) => [a.id, a])),
    scheduler: { schedules: [], end_date: "null" },
  };
  return { head, transactions: transactions() };
}

/** Writes the books in pieces, keys in the order of `registerBooks`. */
export function writeRegisterBooks(path, count = 20000) {
  const { head, transactions } = registerParts(count, new Date());
  const file = openSync(path, "w");
  try {
    writeSync(file, JSON.stringify(head).slice(0, -1) + ',"transactions":[');
    let piece = [];
    let first = true;
    const flush = () => {
      if (piece.length === 0) return;
      writeSync(file, (first ? "" : ",") + piece.join(","));
      first = false;
      piece = [];
    };
    for (const transaction of transactions) {
      piece.push(JSON.stringify(transaction));
      if (piece.length === 5000) flush();
    }
    flush();
    writeSync(file, '],"settings":{"require_double_entry":false}}');
  } finally {
    closeSync(file);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const [path, count] = process.argv.slice(2);
  if (!path) {
    console.error(
      "usage: node bench/ui-register-books.js <books.json> [transactions]",
    );
    process.exit(2);
  }
  writeRegisterBooks(path, count ? Number(count) : 20000);
}
