// A byte count as the computer writes it ("512 字节", "1.5 KB", "67.1 MB"), by the format it
// hands the page: { bytesWord, units, step, nextUnitAt, wholeAt }.
export function sizeText(bytes, format) {
  if (bytes < format.step) return bytes + " " + format.bytesWord;
  let value = bytes / format.step;
  let unit = 0;
  // What would be shown as a thousand of a unit is shown as one of the next.
  while (unit + 1 < format.units.length && value >= format.nextUnitAt) {
    value /= format.step;
    unit++;
  }
  const shown = value >= format.wholeAt ? value.toFixed(0) : value.toFixed(1).replace(/\.0$/, "");
  return shown + " " + format.units[unit];
}
