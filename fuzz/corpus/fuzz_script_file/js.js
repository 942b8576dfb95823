/* header
function Hidden()
*/
function Go(a, b) {
  return a; // note
}
