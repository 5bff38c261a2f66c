// uPlot for the page. uPlot builds a number format from navigator.language when it loads; the
// window reports "C" under a C locale, which Intl refuses, and the whole page would fail to
// start. A language Intl accepts is put in its place first (the charts format their own
// numbers and dates, so nothing shown depends on it).
import './languageGuard.js';
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';

export default uPlot;
