import { test } from 'node:test';
import assert from 'node:assert/strict';
import { accountChart, axisMoney, dateTicks, dayTime, timeDay } from '../../src/lib/chartData.js';

const point = (date, balance, projected = false) => ({ date, balance, projected });

test('a point at today is added carrying the balance before it; segments dash into projected points', () => {
  const cases = [
    {
      name: 'today between recorded and projected',
      answer: {
        today: '2027-06-15',
        starting_balance: '100',
        points: [point('2027-06-01', '110'), point('2027-07-01', '50', true), point('2027-08-01', '44', true)],
        lowest: { date: '2027-08-01', balance: '44' },
      },
      dates: ['2027-06-01', '2027-06-15', '2027-07-01', '2027-08-01'],
      solid: [110, 110, null, null],
      dashed: [null, 110, 50, 44],
      low: [null, null, null, 44],
    },
    {
      name: 'only future points: today starts from the starting balance and is the low point',
      answer: {
        today: '2027-06-15',
        starting_balance: '-3',
        points: [point('2027-07-01', '7', true)],
        lowest: { date: '2027-06-15', balance: '-3' },
      },
      dates: ['2027-06-15', '2027-07-01'],
      solid: [-3, null],
      dashed: [-3, 7],
      low: [-3, null],
    },
    {
      name: 'a point dated today is not doubled',
      answer: {
        today: '2027-06-15',
        starting_balance: '0',
        points: [point('2027-06-15', '5')],
        lowest: { date: '2027-06-15', balance: '5' },
      },
      dates: ['2027-06-15'],
      solid: [5],
      dashed: [null],
      low: [5],
    },
  ];
  for (const c of cases) {
    const chart = accountChart(c.answer);
    assert.deepEqual(
      chart.points.map((p) => p.date),
      c.dates,
      c.name,
    );
    assert.deepEqual(chart.data[0].map(timeDay), c.dates, c.name);
    assert.deepEqual(chart.data[1], c.solid, c.name);
    assert.deepEqual(chart.data[2], c.dashed, c.name);
    assert.deepEqual(chart.data[3], c.low, c.name);
    assert.equal(chart.today, dayTime('2027-06-15'), c.name);
  }
});

// The axes speak the same date and number forms as the tables beside them.
test('axis labels follow the display form of dates and the books number style', () => {
  const times = (...days) => days.map(dayTime);
  const cases = [
    ['Regular', times('2027-01-01', '2027-02-01', '2027-03-01'), ['01/2027', '02/2027', '03/2027']],
    ['ISO', times('2027-01-01', '2027-02-01'), ['2027-01', '2027-02']],
    ['Regular', times('2027-01-01', '2027-01-08'), ['01/01/2027', '08/01/2027']],
    ['US', times('2027-01-31', '2027-02-07'), ['01/31/2027', '02/07/2027']],
  ];
  for (const [format, ticks, labels] of cases) assert.deepEqual(dateTicks(ticks, format), labels, format);

  const money = [
    [{ format: '1,234.56' }, 1234, '1,234'],
    [{ format: '1.234,56' }, -9876.4, '-9.876'],
    [{ format: '1 234,56' }, 2500000, '2,5M'],
    [{ format: "1'234.56" }, 45000, '45k'],
  ];
  for (const [style, value, label] of money) assert.equal(axisMoney(value, style), label, style.format);
});
