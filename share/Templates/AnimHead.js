<script type="text/javascript">
function clearWait() {
  var note = document.getElementById("Nadpis");
  if (note) note.style.display = "none";
}
</script>
