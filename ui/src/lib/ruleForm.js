// Import rules on the page: the rule form's fields and checks, the rule the backend stores,
// a rule read back in words, a rule proposed from a transaction, and a new order of rules.
import { compare, parseDecimal } from './decimal.js';
import { DEFAULT_STYLE, editText, formatMoney, plainTyped } from './numberFormat.js';
import { NIL_ID } from './transactionForm.js';

/** How a rule compares the description; "Any" is no condition on it. */
export const TEXT_MATCHES = Object.freeze([
  { value: 'Any', name: 'Any description' },
  { value: 'Contains', name: 'Contains' },
  { value: 'StartsWith', name: 'Starts with' },
  { value: 'Equals', name: 'Is exactly' },
]);

/** Which way the money moves; "Either" is no condition on it. */
export const MONEY_WAYS = Object.freeze([
  { value: 'Either', name: 'Money in or out' },
  { value: 'In', name: 'Money in' },
  { value: 'Out', name: 'Money out' },
]);

const MATCH_WORDS = Object.freeze({ Contains: 'contains', StartsWith: 'starts with', Equals: 'is' });

/**
 * The form's fields for a stored rule, or for a new one from whatever it is given; amounts as
 * the books' number style types them.
 */
export function ruleForm(rule = {}, style = DEFAULT_STYLE) {
  return {
    match: rule.description_match ?? 'Any',
    text: rule.description_match ? (rule.description_text ?? '') : '',
    min: rule.amount_min === undefined || rule.amount_min === null ? '' : editText(rule.amount_min, style),
    max: rule.amount_max === undefined || rule.amount_max === null ? '' : editText(rule.amount_max, style),
    way: rule.money_way ?? 'Either',
    statementAccountId: rule.statement_account_id ?? null,
    accountId: rule.account_id ?? null,
    cleanDescription: rule.clean_description ?? '',
  };
}

function bound(text, style) {
  const trimmed = String(text ?? '').trim();
  return trimmed === '' ? null : plainTyped(trimmed, style);
}

/** The form's faults as [field, message] pairs, in the order the form shows its fields. */
export function checkRule(form, style = DEFAULT_STYLE) {
  const findings = [];
  if (form.match !== 'Any' && form.text.trim() === '') {
    findings.push(['text', 'Type the text the description is compared with']);
  }
  const min = bound(form.min, style);
  const max = bound(form.max, style);
  const badMin = String(form.min).trim() !== '' && (min === null || parseDecimal(min).units < 0n);
  const badMax = String(form.max).trim() !== '' && (max === null || parseDecimal(max).units < 0n);
  if (badMin) findings.push(['min', 'The smallest amount must be an amount of zero or more']);
  if (badMax) findings.push(['max', 'The largest amount must be an amount of zero or more']);
  if (!badMin && !badMax && min !== null && max !== null && compare(parseDecimal(min), parseDecimal(max)) > 0) {
    findings.push(['max', 'The largest amount must not be below the smallest']);
  }
  if (!form.accountId) findings.push(['account', 'Choose the account the rows go to']);
  return findings;
}

/** The rule as the backend takes it: only the conditions and actions the form has. */
export function buildRule(form, id = NIL_ID, style = DEFAULT_STYLE) {
  const rule = { id };
  if (form.match !== 'Any') {
    rule.description_match = form.match;
    rule.description_text = form.text.trim();
  }
  const min = bound(form.min, style);
  const max = bound(form.max, style);
  if (min !== null) rule.amount_min = min;
  if (max !== null) rule.amount_max = max;
  if (form.way !== 'Either') rule.money_way = form.way;
  if (form.statementAccountId) rule.statement_account_id = form.statementAccountId;
  rule.account_id = form.accountId;
  const clean = form.cleanDescription.trim();
  if (clean !== '') rule.clean_description = clean;
  return rule;
}

// Bounds as the user gave them, in the money form when that loses nothing.
function amountWords(text, style) {
  const d = parseDecimal(text);
  return d && d.scale <= 2 ? formatMoney(text, style) : editText(text, style);
}

/** What a rule asks of a row, in words: 'Description contains "SAFEWAY", money out'. */
export function conditionWords(rule, names, style = DEFAULT_STYLE) {
  const parts = [];
  if (rule.description_match) {
    parts.push(
      `description ${MATCH_WORDS[rule.description_match] ?? rule.description_match} "${rule.description_text ?? ''}"`,
    );
  }
  const hasMin = rule.amount_min !== undefined && rule.amount_min !== null;
  const hasMax = rule.amount_max !== undefined && rule.amount_max !== null;
  if (hasMin && hasMax)
    parts.push(`amount ${amountWords(rule.amount_min, style)} to ${amountWords(rule.amount_max, style)}`);
  else if (hasMin) parts.push(`amount at least ${amountWords(rule.amount_min, style)}`);
  else if (hasMax) parts.push(`amount at most ${amountWords(rule.amount_max, style)}`);
  if (rule.money_way === 'In') parts.push('money in');
  if (rule.money_way === 'Out') parts.push('money out');
  if (rule.statement_account_id) {
    parts.push(`on statements of ${names.get(rule.statement_account_id) ?? 'a deleted account'}`);
  }
  const text = parts.length === 0 ? 'every row' : parts.join(', ');
  return text[0].toUpperCase() + text.slice(1);
}

/** What a rule does with a row it matches, in words: 'Groceries, described as "Safeway"'. */
export function actionWords(rule, names) {
  const account = names.get(rule.account_id) ?? 'a deleted account';
  return rule.clean_description ? `${account}, described as "${rule.clean_description}"` : account;
}

/** How many transactions in the books a rule matches, in words. */
export function matchWords(count) {
  if (count === undefined || count === null) return '';
  if (count === 0) return 'Matches no transactions';
  return count === 1 ? 'Matches 1 transaction' : `Matches ${count.toLocaleString('en-AU')} transactions`;
}

/** A badge for the transactions still in Uncategorised: "12 to categorise". */
export function uncategorisedWords(count) {
  return count > 0 ? `${count.toLocaleString('en-AU')} to categorise` : '';
}

/**
 * The payee in a description, as a rule's "contains" text: the longest run of words without
 * digits (store numbers, dates, references, card numbers), trimmed of punctuation at its ends.
 * Always a piece of the description, so the rule matches the row it was made from.
 */
export function payeeText(description) {
  const words = String(description ?? '')
    .trim()
    .split(/\s+/)
    .filter((w) => w !== '');
  let best = '';
  let run = [];
  const close = () => {
    const text = run.join(' ').replace(/^[^\p{L}]+|[^\p{L}]+$/gu, '');
    if (text.length > best.length) best = text;
    run = [];
  };
  for (const word of words) {
    if (/\d/.test(word)) close();
    else run.push(word);
  }
  close();
  return best !== '' ? best : words.join(' ');
}

const ON_A_STATEMENT = new Set(['Asset', 'Liability']);
const UNCATEGORISED = 'Uncategorised';

/**
 * A rule proposed from a transaction: its description's payee, and the account on the other
 * side from the statement's (the register's account, else the first asset or liability
 * entry). The other account prefers a category to a second bank account, and is never
 * "Uncategorised".
 */
export function ruleFromTransaction(entries, accounts, registerAccountId = null) {
  const typeOf = new Map(accounts.map((a) => [a.id, a.account_type]));
  const statement =
    entries.find((e) => e.account_id === registerAccountId && ON_A_STATEMENT.has(typeOf.get(e.account_id))) ??
    entries.find((e) => ON_A_STATEMENT.has(typeOf.get(e.account_id))) ??
    entries[0];
  // A rule that books to Uncategorised would keep the row where it is: the user picks instead.
  const uncategorised = new Set(accounts.filter((a) => a.name === UNCATEGORISED).map((a) => a.id));
  const others = entries.filter(
    (e) => e.account_id && e.account_id !== statement?.account_id && !uncategorised.has(e.account_id),
  );
  const other = others.find((e) => !ON_A_STATEMENT.has(typeOf.get(e.account_id))) ?? others[0];
  const payee = payeeText(statement?.description ?? '');
  return {
    id: NIL_ID,
    ...(payee !== '' ? { description_match: 'Contains', description_text: payee } : {}),
    account_id: other?.account_id ?? null,
  };
}

/** The rule ids with the one at `index` moved by `step` places; null when it cannot move. */
export function movedOrder(ids, index, step) {
  const to = index + step;
  if (index < 0 || index >= ids.length || to < 0 || to >= ids.length) return null;
  const order = [...ids];
  const [moved] = order.splice(index, 1);
  order.splice(to, 0, moved);
  return order;
}
