// Plain words beside the bookkeeping ones, for a newcomer: what each account type holds, what a
// debit and a credit mean on a register of that type, and the starter set grouped by type.

const MEANINGS = Object.freeze({
  Asset: 'Asset: what you own',
  Liability: 'Liability: what you owe',
  Revenue: 'Revenue: where money comes from',
  Expense: 'Expense: where money goes',
  Equity: 'Equity: what the books start from',
});

/** "Expense: where money goes" for "Expense"; empty for anything else. */
export function typeMeaning(type) {
  return MEANINGS[type] ?? '';
}

// A debit raises an asset or an expense and lowers the other three types, so the same column
// means money in on a bank account and money paid back on a card.
const SIDES = Object.freeze({
  Asset: { debit: 'money in', credit: 'money out' },
  Liability: { debit: 'owed less', credit: 'owed more' },
  Revenue: { debit: 'given back', credit: 'earned' },
  Expense: { debit: 'spent', credit: 'refunded' },
  Equity: { debit: 'taken out', credit: 'put in' },
});

/** The plain meaning of the Debit and Credit columns on a register of this account type. */
export function sideWords(type) {
  return SIDES[type] ?? { debit: '', credit: '' };
}

const GROUPS = Object.freeze([
  { type: 'Asset', heading: 'Assets: what you own' },
  { type: 'Liability', heading: 'Liabilities: what you owe' },
  { type: 'Revenue', heading: 'Revenue: where money comes from' },
  { type: 'Expense', heading: 'Expenses: where money goes' },
  { type: 'Equity', heading: 'Equity: what the books start from' },
]);

/**
 * The starter set as the form shows it: one group per account type that has accounts, in the
 * account list's order, each entry keeping its place in `list` (`index`) so its tick can be found.
 */
export function starterGroups(list) {
  return GROUPS.map((group) => ({
    ...group,
    accounts: list.map((account, index) => ({ ...account, index })).filter((a) => a.account_type === group.type),
  })).filter((group) => group.accounts.length > 0);
}

/** The accounts of `list` whose tick is set, as `new_file` takes them. */
export function chosenAccounts(list, ticks) {
  return list.filter((_, index) => ticks[index] === true);
}

/** A test id part for an account name: "Rent or mortgage" gives "rent-or-mortgage". */
export function nameSlug(name) {
  return name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
}
